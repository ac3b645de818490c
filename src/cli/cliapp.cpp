/*
 * Turns the command line into an exit status by way of a parsed option set, the settings file and
 * a text table in the configured language. Help, version and parse errors end first, then the
 * commands that need no board, and what remains shares one session. The doctor command takes that
 * session with an optional target. Board commands go through a fixed order: resolve the target,
 * check the input, open the link, hear the board unless the command is a lone one, run, close. The
 * first step that fails supplies the status.
 */
#include "cliapp.h"

#include "settings/signalcloser.h"
#include "cli/cliboard.h"
#include "cli/clioffline.h"
#include "cli/clioutput.h"
#include "cli/clisession.h"
#include "cli/clitext.h"
#include "cli/doctor.h"
#include "settings/apppaths.h"
#include "settings/settings.h"

#include <QDir>

namespace {

struct HelpRow
{
    // Read as UTF-8, because some rows contain an ellipsis character, and printed untranslated;
    // the key beside it is plain ASCII and gets looked up in the chosen language.
    const char *syntax;
    const char *key;
};

constexpr HelpRow kOptions[] = {
    {"--connect tcp://HOST:PORT | DEVICE", "Cli.Help.connect"},
    {"--baud N", "Cli.Help.baud"},
    {"--config-dir DIR", "Cli.Help.configdir"},
    {"--json", "Cli.Help.json"},
    {"-q, --quiet", "Cli.Help.quiet"},
    {"-h, --help", "Cli.Help.help"},
    {"-V, --version", "Cli.Help.version"},
};

constexpr HelpRow kCommands[] = {
    {"ports", "Cli.Help.ports"},
    {"identify", "Cli.Help.identify"},
    {"send TEXT… | send -", "Cli.Help.send"},
    {"stop", "Cli.Help.stop"},
    {"play FILE [--cycle]", "Cli.Help.play"},
    {"download FILE", "Cli.Help.download"},
    {"files", "Cli.Help.files"},
    {"read NAME [-o OUT]", "Cli.Help.read"},
    {"delete NAME", "Cli.Help.delete"},
    {"rename OLD NEW", "Cli.Help.rename"},
    {"run NAME [COUNT]", "Cli.Help.run"},
    {"offline on NAME [COUNT] | offline off", "Cli.Help.offline"},
    {"format --yes", "Cli.Help.format"},
    {"upload FILE…", "Cli.Help.upload"},
    {"settings", "Cli.Help.settings"},
    {"convert IN OUT [--relative]", "Cli.Help.convert"},
    {"check FILE", "Cli.Help.check"},
    {"doctor [DEVICE | tcp://HOST:PORT]", "Cli.Help.doctor"},
};

// Writes the UTF-8 bytes unchanged, whatever the locale, and flushes at once so the text is out
// before the caller returns its status.
void put(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

} // namespace

QString CliApp::helpText(const QString &language)
{
    const CliText text(language);
    QString help = text(QStringLiteral("Cli.Help.Usage")) + u'\n' + text(QStringLiteral("Cli.Help.Intro")) + QStringLiteral("\n\n");
    // Taking the rows as a deduced reference keeps the array's length, so the one lambda serves
    // tables of different sizes and a row added to either table shows up in the help by itself.
    const auto section = [&](const char *heading, const auto &rows) {
        help += text(QString::fromLatin1(heading)) + u'\n';
        for (const HelpRow &row : rows)
            help += QStringLiteral("  %1\n      %2\n").arg(QString::fromUtf8(row.syntax), text(QString::fromLatin1(row.key)));
        help += u'\n';
    };
    section("Cli.Help.OptionsHeading", kOptions);
    section("Cli.Help.CommandsHeading", kCommands);
    help += text(QStringLiteral("Cli.Help.Exit")) + u'\n';
    return help;
}

int CliApp::run(const QStringList &arguments)
{
    const CliOptions options = CliOptions::parse(arguments);
    // The settings come before the switch on the action because the language is read from them,
    // and even help and usage errors are printed in that language.
    Settings settings(QDir(AppPaths::configDir(options.configDir)).filePath(QStringLiteral("config.ini")));
    const CliText text(CliText::languageOf(settings));
    CliOutput out(options.json, options.quiet, m_out, m_err);

    switch (options.action) {
    case CliOptions::Action::Help:
        put(m_out, helpText(text.language()));
        return CliSession::kOk;
    case CliOptions::Action::Version:
        put(m_out, QStringLiteral("korvand-cli %1\n").arg(QStringLiteral(KORVAND_VERSION)));
        return CliSession::kOk;
    case CliOptions::Action::Error:
        out.failure(text(options.error) + u' ' + text(QStringLiteral("Cli.SeeHelp")), CliSession::kUsageFailed);
        return CliSession::kUsageFailed;
    case CliOptions::Action::Run:
        break;
    }

    // These three return before a session exists, so they work without a link target.
    const QString &command = options.command;
    if (command == QLatin1StringView("ports"))
        return CliOffline::ports(out, text);
    if (command == QLatin1StringView("convert"))
        return CliOffline::convert(options, settings, out, text);
    if (command == QLatin1StringView("check"))
        return CliOffline::check(options, settings, out, text);

    CliSession session(settings, text, out);
    // Declared after the session so that it is destroyed first; a close request then has no path
    // to a session that is already gone.
    SignalCloser closer;
    QObject::connect(&closer, &SignalCloser::closeRequested, &session, &CliSession::interrupt);

    if (command == QLatin1StringView("doctor")) {
        // An argument replaces the target from --connect. If both are given and the argument is a
        // serial device, the rate held by the --connect target is carried over; a TCP target has
        // no use for it. With neither, the doctor runs on an empty target.
        std::optional<LinkTarget> target = options.connect;
        if (!options.args.isEmpty()) {
            target = LinkTarget::parse(options.args.at(0), nullptr);
            if (options.connect && !target->tcp)
                target->baud = options.connect->baud;
        }
        const SystemPortFacts facts;
        Doctor doctor(session, facts);
        const int status = doctor.run(target);
        session.close();
        return status;
    }

    const std::optional<LinkTarget> target = session.target(options.connect);
    if (!target) {
        out.failure(text(QStringLiteral("Cli.NoLink")), CliSession::kUsageFailed);
        return CliSession::kUsageFailed;
    }
    CliBoard board(session, options);
    // Bad names, texts or files end the command here, before the link is opened.
    if (const int status = board.prepare(); status != CliSession::kOk)
        return status;
    if (const int status = session.open(*target); status != CliSession::kOk)
        return status;
    int status = CliSession::kOk;
    {
        // A lone command goes out at once; everything else first hears the board.
        const bool lone = command == QLatin1StringView("send") || command == QLatin1StringView("stop");
        if (!lone)
            status = session.awaitIdentity();
        if (status == CliSession::kOk)
            status = board.run();
        // Closes after a failure as well as after success, and while the board object still
        // exists, since the branches it gave the link call back into it.
        session.close();
    }
    return status;
}
