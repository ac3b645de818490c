#include "appoptions.h"

#include <QCommandLineParser>
#include <QUrl>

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

    auto fail = [&o](const QString &why) {
        o.action = Action::Error;
        o.error = why;
        return o;
    };
    if (!p.parse(arguments))
        return fail(p.errorText());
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
    if (files.size() > 1)
        o.warning = QStringLiteral("Only one file can be opened; ignoring %1.").arg(files.mid(1).join(QStringLiteral(", ")));
    o.configDir = p.value(configDir);

    if (p.isSet(baud)) {
        bool ok = false;
        const uint rate = p.value(baud).toUInt(&ok);
        if (!ok || rate == 0)
            return fail(QStringLiteral("--baud needs a positive whole number."));
        o.baud = QString::number(rate);
    }
    if (p.isSet(connect)) {
        const QString link = p.value(connect);
        if (link.startsWith(QLatin1StringView("tcp://"))) {
            const QUrl url(link);
            if (!url.isValid() || url.host().isEmpty() || url.port() <= 0)
                return fail(QStringLiteral("--connect tcp://HOST:PORT needs a host and a port from 1 to 65535."));
            o.connectTcp = true;
            o.connectHost = url.host();
            o.connectPort = quint16(url.port());
        } else if (!link.isEmpty()) {
            o.connectDevice = link;
        } else {
            return fail(QStringLiteral("--connect needs a link."));
        }
    }
    if (!o.baud.isEmpty() && o.connectDevice.isEmpty())
        return fail(QStringLiteral("--baud goes with --connect DEVICE."));
    o.demo = p.isSet(demo);
    if (o.demo && p.isSet(connect))
        return fail(QStringLiteral("--demo connects to the simulated board; leave out --connect."));
    return o;
}
