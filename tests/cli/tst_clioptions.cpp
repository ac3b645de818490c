// korvand-cli's command line: every usage error is found before anything is opened,
// and names what is wrong.
#include "cli/clioptions.h"

#include <QTest>

// Each case hands a complete argument list to CliOptions::parse() and looks only at the object it
// returns, so no port or board is needed. The error rows are a table; the accepted command lines
// are spelled out one by one in commandsAndOptions().
class TestCliOptions final : public QObject
{
    Q_OBJECT

private slots:
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values");

        // Leaving values out of a row still checks something: the default empty list is compared
        // as well, so such an error must carry no arguments.
        const auto row = [](const char *name, QStringList args, const char *key, QStringList values = {}) {
            QTest::newRow(name) << args << QString::fromLatin1(key) << values;
        };
        row("nothing", {}, "Cli.NoCommand");
        row("unknown command", {"frob"}, "Cli.UnknownCommand", {"frob"});
        row("unknown option", {"files", "--fast"}, "Cli.UnknownOption", {"--fast"});
        row("value missing", {"files", "--connect"}, "Cli.OptionNeedsValue", {"--connect"});
        row("flag with a value", {"files", "--json=1"}, "Cli.OptionTakesNoValue", {"--json"});
        // Two values are expected in a fixed order, the option first and then the command that
        // does not take it.
        row("another command's option", {"download", "a.kvx", "--cycle"}, "Cli.OptionNotHere", {"--cycle", "download"});
        row("-o outside read", {"files", "-o", "x.txt"}, "Cli.OptionNotHere", {"-o", "files"});
        row("argument missing", {"read"}, "Cli.ArgsMissing", {"read", "NAME"});
        row("too many", {"rename", "a", "b", "c"}, "Cli.TooManyArgs", {"rename", "c"});
        row("bad tcp", {"files", "--connect", "tcp://host"}, "Cli.BadConnect", {"tcp://host"});
        row("bad baud", {"files", "--connect", "/dev/ttyUSB0", "--baud", "fast"}, "Cli.BadBaud", {"fast"});
        // The address is complete this time, unlike the one in the bad tcp row, so the only fault
        // left is a rate given for a network link.
        row("baud with tcp", {"files", "--connect", "tcp://h:1", "--baud", "9600"}, "Cli.BaudWithTcp");
        row("format unasked", {"format"}, "Cli.FormatNeedsYes");
        row("count zero", {"run", "walk", "0"}, "Cli.BadCount", {"0"});
        // The count must be a number as a whole. Reading the leading 5 and dropping the rest would
        // let a board command slip in, so the full text is refused and reported.
        row("count with a command", {"run", "walk", "5#Format"}, "Cli.BadCount", {"5#Format"});
        row("count too high", {"offline", "on", "walk", "1000"}, "Cli.BadCount", {"1000"});
        row("offline what", {"offline", "maybe"}, "Cli.BadOfflineMode", {"maybe"});
        // The mode counts as part of the command name here, and the brackets mark the count as
        // optional.
        row("offline on without a name", {"offline", "on"}, "Cli.ArgsMissing", {"offline on", "NAME [COUNT]"});
        row("doctor of nothing", {"doctor", "tcp://:5"}, "Cli.BadConnect", {"tcp://:5"});
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, key);
        QFETCH(QStringList, values);
        // The parser expects the program name in front, as in the application's argument list; the
        // rows leave it out.
        args.prepend(QStringLiteral("korvand-cli"));
        const CliOptions o = CliOptions::parse(args);
        QCOMPARE(o.action, CliOptions::Action::Error);
        QCOMPARE(o.error.key, key);
        // This compares the order and number of the values, not just their presence.
        QCOMPARE(o.error.args, values);
    }

    void commandsAndOptions()
    {
        // Common options go anywhere; "--" ends them; "-" is standard input.
        CliOptions o = CliOptions::parse({"korvand-cli", "--json", "play", "walk.kvx", "--cycle", "--connect=tcp://127.0.0.1:6000",
                                          "--config-dir", "/tmp/k", "-q"});
        QCOMPARE(o.action, CliOptions::Action::Run);
        QCOMPARE(o.command, QStringLiteral("play"));
        QCOMPARE(o.args, QStringList{"walk.kvx"});
        QVERIFY(o.json && o.quiet && o.cycle);
        // The presence test comes first because connect may be empty, and the lines below
        // dereference it.
        QVERIFY(o.connect && o.connect->tcp);
        QCOMPARE(o.connect->port, quint16(6000));
        QCOMPARE(o.configDir, QStringLiteral("/tmp/k"));

        // Without the "--", an argument such as -1 starts like an option; after it, both texts
        // must arrive as plain arguments in their order.
        o = CliOptions::parse({"korvand-cli", "send", "--", "-1", "#1P1500T100"});
        QCOMPARE(o.args, QStringList({"-1", "#1P1500T100"}));
        o = CliOptions::parse({"korvand-cli", "send", "-"});
        QCOMPARE(o.args, QStringList{"-"});

        // --baud alone keeps the saved device but at this rate.
        o = CliOptions::parse({"korvand-cli", "identify", "--baud", "9600"});
        // A present but unset connect tells a rate given alone apart from no connection option at
        // all.
        QVERIFY(o.connect && !o.connect->isSet());
        QCOMPARE(o.connect->baud, QStringLiteral("9600"));

        o = CliOptions::parse({"korvand-cli", "read", "walk.txt", "-o", "walk.kvx"});
        QCOMPARE(o.output, QStringLiteral("walk.kvx"));
        o = CliOptions::parse({"korvand-cli", "offline", "off", "walk"});
        QCOMPARE(o.action, CliOptions::Action::Run);

        // Help and version win over everything else on the line, errors included.
        QCOMPARE(CliOptions::parse({"korvand-cli", "frob", "--help"}).action, CliOptions::Action::Help);
        QCOMPARE(CliOptions::parse({"korvand-cli", "-V"}).action, CliOptions::Action::Version);
    }
};

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_clioptions.moc"
