/*
 * Turns the command line into an AppOptions value whose action tells the caller what to do next.
 * Syntax errors come first, then help and version, and only then are the file, the folder and the
 * link options read. Nothing is printed or opened here: texts and errors travel back in the
 * result. The link checks build on each other, so their order matters.
 */
#include "appoptions.h"

#include <QCommandLineParser>

AppOptions AppOptions::parse(const QStringList &arguments)
{
    AppOptions o;
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("KORVAND: editor and live controller for a 32-channel servo board."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption configDir(QStringLiteral("config-dir"),
                                       QStringLiteral("Folder of config.ini and set.ini."), QStringLiteral("DIR"));
    const QCommandLineOption connect(
        QStringLiteral("connect"),
        QStringLiteral("Connect at start: tcp://HOST:PORT, or a serial device path such as /dev/ttyUSB0."),
        QStringLiteral("LINK"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Baud rate for --connect DEVICE."),
                                  QStringLiteral("N"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Try KORVAND without a board: start the simulated board (korvand-board-sim) "
                                                 "on a free loopback port and connect to it."));
    p.addOptions({help, version, configDir, connect, baud, demo});
    p.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Action file to open."), QStringLiteral("[file]"));

    // Works on o by reference and returns a copy of it. Fields filled before the error stay
    // filled, so a caller has to look at action first.
    auto fail = [&o](const QString &why) {
        o.action = Action::Error;
        o.error = why;
        return o;
    };
    // parse only reports a problem, whereas QCommandLineParser::process would print it and end the
    // program itself.
    if (!p.parse(arguments))
        return fail(p.errorText());
    // Help and version are answered before the link options are checked, so --help with an
    // unusable --baud value still shows the help.
    if (p.isSet(help)) {
        o.action = Action::ShowHelp;
        o.helpText = p.helpText();
        return o;
    }
    if (p.isSet(version)) {
        o.action = Action::ShowVersion;
        return o;
    }
    // A file manager may hand over several files; the first opens and the rest are
    // named in a warning rather than stopping the start.
    const QStringList files = p.positionalArguments();
    if (!files.isEmpty())
        o.file = files.constFirst();
    // With the files a, b and c, a is opened and the warning names "b, c".
    if (files.size() > 1)
        o.warning = QStringLiteral("Only one file can be opened; ignoring %1.").arg(files.mid(1).join(QStringLiteral(", ")));
    o.configDir = p.value(configDir);

    QString why;
    if (p.isSet(connect)) {
        const std::optional<LinkTarget> target = LinkTarget::parse(p.value(connect), &why);
        if (!target)
            return fail(why);
        o.connect = *target;
    }
    if (p.isSet(baud)) {
        const std::optional<QString> rate = LinkTarget::parseBaud(p.value(baud), &why);
        if (!rate)
            return fail(why);
        // Must come after --connect has been parsed, since that is what fills in the device. An
        // empty device means there is no serial link for the rate to apply to.
        if (o.connect.device.isEmpty())
            return fail(QStringLiteral("--baud goes with --connect DEVICE."));
        o.connect.baud = *rate;
    }
    o.connect.demo = p.isSet(demo);
    if (o.connect.demo && p.isSet(connect))
        return fail(QStringLiteral("--demo connects to the simulated board; leave out --connect."));
    return o;
}
