/*
 * Turns the raw argument list into one CliOptions value without opening anything. parse() first
 * scans the words, setting flags and keeping the link and baud texts as typed. It then checks the
 * command, its options and its argument count against the two tables at the top, and last the
 * values themselves. The first thing found wrong ends the parse through failed(), so a later
 * mistake goes unreported. Help and version requests skip the checks after the scan, but not an
 * error met during it.
 */
#include "clioptions.h"

#include "storage/boardfilecommands.h"

#include <QHash>

namespace {

// Both bounds are inclusive: {1, 2} for "run" accepts NAME alone or NAME with COUNT.
struct Arity
{
    int least;
    int most; // -1: no limit
    const char *names; // the arguments as the help names them
};

// parse() recognises a command by its row here, so a name added only to commands() would still be
// rejected as unknown. A hash keeps no order, which is why the help needs that separate list.
const QHash<QString, Arity> &arities()
{
    static const QHash<QString, Arity> table{
        {QStringLiteral("ports"), {0, 0, ""}},
        {QStringLiteral("identify"), {0, 0, ""}},
        {QStringLiteral("send"), {1, -1, "TEXT…"}},
        {QStringLiteral("stop"), {0, 0, ""}},
        {QStringLiteral("play"), {1, 1, "FILE"}},
        {QStringLiteral("download"), {1, 1, "FILE"}},
        {QStringLiteral("files"), {0, 0, ""}},
        {QStringLiteral("read"), {1, 1, "NAME"}},
        {QStringLiteral("delete"), {1, 1, "NAME"}},
        {QStringLiteral("rename"), {2, 2, "OLD NEW"}},
        {QStringLiteral("run"), {1, 2, "NAME [COUNT]"}},
        {QStringLiteral("offline"), {1, 3, "on NAME [COUNT] | off"}},
        {QStringLiteral("format"), {0, 0, ""}},
        {QStringLiteral("upload"), {1, -1, "FILE…"}},
        {QStringLiteral("settings"), {0, 0, ""}},
        {QStringLiteral("convert"), {2, 2, "IN OUT"}},
        {QStringLiteral("check"), {1, 1, "FILE"}},
        {QStringLiteral("doctor"), {0, 1, "[DEVICE | tcp://HOST:PORT]"}},
    };
    return table;
}

// Takes the options by value and hands them back with the error added, so a --json or --quiet read
// before the mistake still shapes how it is reported. Options after the mistake have not been read
// yet.
CliOptions failed(CliOptions o, const char *key, QStringList args = {})
{
    o.action = CliOptions::Action::Error;
    o.error = {QString::fromLatin1(key), std::move(args)};
    return o;
}

// The option a command owns, or empty when it is common to all.
QString ownerOf(const QString &option)
{
    // The keys are the spellings parse() normalises to: "-y" is looked up as "--yes", and
    // "--output" is recorded as "-o". A new alias needs the same mapping there.
    static const QHash<QString, QString> owners{
        {QStringLiteral("--cycle"), QStringLiteral("play")},
        {QStringLiteral("--relative"), QStringLiteral("convert")},
        {QStringLiteral("--yes"), QStringLiteral("format")},
        {QStringLiteral("-o"), QStringLiteral("read")},
    };
    return owners.value(option);
}

} // namespace

const QStringList &CliOptions::commands()
{
    static const QStringList list{
        QStringLiteral("ports"),  QStringLiteral("identify"), QStringLiteral("send"),    QStringLiteral("stop"),
        QStringLiteral("play"),   QStringLiteral("download"), QStringLiteral("files"),   QStringLiteral("read"),
        QStringLiteral("delete"), QStringLiteral("rename"),   QStringLiteral("run"),     QStringLiteral("offline"),
        QStringLiteral("format"), QStringLiteral("upload"),   QStringLiteral("settings"), QStringLiteral("convert"),
        QStringLiteral("check"),  QStringLiteral("doctor"),
    };
    return list;
}

bool CliOptions::needsBoard(const QString &command)
{
    // "doctor" is listed although it does talk to a board, because it opens the link itself, step
    // by step. A name that is not in this list, even an unknown one, counts as needing the board.
    static const QStringList offline{QStringLiteral("ports"), QStringLiteral("convert"), QStringLiteral("check"),
                                     QStringLiteral("doctor")};
    return !offline.contains(command);
}

CliOptions CliOptions::parse(const QStringList &arguments)
{
    CliOptions o;
    bool help = false;
    bool version = false;
    std::optional<QString> connectText;
    std::optional<QString> baudText;
    QStringList used; // command options given, to check against the command
    bool optionsEnd = false;

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString arg = arguments.at(i);
        // A lone "-" is an ordinary word, not an option. The first ordinary word is the command
        // and later ones are its arguments, so options may stand before, between or after them.
        if (optionsEnd || arg == QLatin1StringView("-") || !arg.startsWith(u'-')) {
            if (o.command.isEmpty())
                o.command = arg;
            else
                o.args.append(arg);
            continue;
        }
        if (arg == QLatin1StringView("--")) {
            // From here on a leading dash means nothing special: "delete -- -a.txt" passes
            // "-a.txt" as the name.
            optionsEnd = true;
            continue;
        }
        // "--name=value" is "--name value".
        std::optional<QString> inlineValue;
        // Only the first "=" splits, so "--config-dir=/tmp/a=b" gives "/tmp/a=b". Short options
        // are not split: "-o=x" ends as an unknown option.
        if (arg.startsWith(QLatin1StringView("--")) && arg.contains(u'=')) {
            inlineValue = arg.mid(arg.indexOf(u'=') + 1);
            arg = arg.left(arg.indexOf(u'='));
        }
        // Without an inline value this takes the next word and moves i past it, whatever it looks
        // like: in "--baud --json" the rate becomes "--json". It returns false only when no word
        // is left.
        const auto value = [&](QString &into) {
            if (inlineValue) {
                into = *inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            into = arguments.at(++i);
            return true;
        };
        QString v;
        if (arg == QLatin1StringView("--connect") || arg == QLatin1StringView("--baud")
            || arg == QLatin1StringView("--config-dir") || arg == QLatin1StringView("-o")
            || arg == QLatin1StringView("--output")) {
            if (!value(v))
                return failed(o, "Cli.OptionNeedsValue", {arg});
            // The link and baud texts are parsed after the loop, because whether they fit together
            // does not depend on their order. When one is repeated, the last one counts.
            if (arg == QLatin1StringView("--connect"))
                connectText = v;
            else if (arg == QLatin1StringView("--baud"))
                baudText = v;
            else if (arg == QLatin1StringView("--config-dir"))
                o.configDir = v;
            else {
                o.output = v;
                used.append(QStringLiteral("-o"));
            }
            continue;
        }
        // Tested before the names, so "--json=1" and an unknown "--foo=1" give the same error.
        if (inlineValue)
            return failed(o, "Cli.OptionTakesNoValue", {arg});
        if (arg == QLatin1StringView("--help") || arg == QLatin1StringView("-h"))
            help = true;
        else if (arg == QLatin1StringView("--version") || arg == QLatin1StringView("-V"))
            version = true;
        else if (arg == QLatin1StringView("--json"))
            o.json = true;
        else if (arg == QLatin1StringView("--quiet") || arg == QLatin1StringView("-q"))
            o.quiet = true;
        else if (arg == QLatin1StringView("--cycle"))
            o.cycle = true;
        else if (arg == QLatin1StringView("--relative"))
            o.relative = true;
        else if (arg == QLatin1StringView("--yes") || arg == QLatin1StringView("-y"))
            o.yes = true;
        else
            return failed(o, "Cli.UnknownOption", {arg});
        // Only options with an owner are recorded. The command may still be to come, so the
        // comparison has to wait until the scan is over.
        if (!ownerOf(arg == QLatin1StringView("-y") ? QStringLiteral("--yes") : arg).isEmpty())
            used.append(arg == QLatin1StringView("-y") ? QStringLiteral("--yes") : arg);
    }

    // Comes before the command checks, so help works with no command or with a mistyped one. It
    // also wins over --version when both are given.
    if (help) {
        o.action = Action::Help;
        return o;
    }
    if (version) {
        o.action = Action::Version;
        return o;
    }
    if (o.command.isEmpty())
        return failed(o, "Cli.NoCommand");
    const auto arity = arities().constFind(o.command);
    if (arity == arities().cend())
        return failed(o, "Cli.UnknownCommand", {o.command});
    for (const QString &option : std::as_const(used)) {
        if (ownerOf(option) != o.command)
            return failed(o, "Cli.OptionNotHere", {option, o.command});
    }
    const auto count = o.args.size();
    if (count < arity->least)
        return failed(o, "Cli.ArgsMissing", {o.command, QString::fromUtf8(arity->names)});
    // The message lists just the surplus: "rename a b c d" allows 2, so it names "c d".
    if (arity->most >= 0 && count > arity->most)
        return failed(o, "Cli.TooManyArgs", {o.command, o.args.mid(arity->most).join(u' ')});

    if (connectText) {
        QString why;
        o.connect = LinkTarget::parse(*connectText, &why);
        if (!o.connect)
            return failed(o, "Cli.BadConnect", {*connectText});
    }
    if (baudText) {
        QString why;
        const std::optional<QString> baud = LinkTarget::parseBaud(*baudText, &why);
        if (!baud)
            return failed(o, "Cli.BadBaud", {*baudText});
        // A rate has no meaning for a TCP link, so the pair is refused instead of dropping the
        // rate silently.
        if (o.connect && o.connect->tcp)
            return failed(o, "Cli.BaudWithTcp");
        // CliSession::target() treats a target that is not set as none given, takes the saved link
        // and copies this rate into it if that link is a device path.
        if (!o.connect)
            o.connect = LinkTarget{}; // the saved device at this rate
        o.connect->baud = *baud;
    }

    // What the command's arguments must be.
    if (o.command == QLatin1StringView("format") && !o.yes)
        return failed(o, "Cli.FormatNeedsYes");
    if (o.command == QLatin1StringView("run") && count == 2 && !BoardFileCommands::validTimes(o.args.at(1)))
        return failed(o, "Cli.BadCount", {o.args.at(1)});
    // The table allows one to three arguments for both modes, so each mode narrows that here:
    // "offline on" has one and lacks its name, while "offline off a b" has three and is told that
    // "b" is too many.
    if (o.command == QLatin1StringView("offline")) {
        const QString mode = o.args.at(0);
        if (mode == QLatin1StringView("on")) {
            if (count < 2)
                return failed(o, "Cli.ArgsMissing", {QStringLiteral("offline on"), QStringLiteral("NAME [COUNT]")});
            if (count == 3 && !BoardFileCommands::validTimes(o.args.at(2)))
                return failed(o, "Cli.BadCount", {o.args.at(2)});
        } else if (mode == QLatin1StringView("off")) {
            // The board keeps one offline file: "off" needs no name, but takes one.
            if (count > 2)
                return failed(o, "Cli.TooManyArgs", {QStringLiteral("offline off"), o.args.mid(2).join(u' ')});
        } else {
            return failed(o, "Cli.BadOfflineMode", {mode});
        }
    }
    // Only a check: the parsed target is dropped, the text stays in args and o.connect is not
    // touched.
    if (o.command == QLatin1StringView("doctor") && count == 1) {
        QString why;
        if (!LinkTarget::parse(o.args.at(0), &why))
            return failed(o, "Cli.BadConnect", {o.args.at(0)});
    }
    return o;
}
