/*
 * Checks how a command line becomes an AppOptions value, without starting the program. parse_data
 * lists arguments with the fields expected from them, and parse runs once per row, putting the
 * program name in front before it calls AppOptions::parse. The demo and the configuration folder
 * have tests of their own, since the table has no column for them.
 */
#include "app/appoptions.h"

#include <QTest>

// Lets addColumn and QFETCH carry the enum as a typed value.
Q_DECLARE_METATYPE(AppOptions::Action)

class TestAppOptions final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<AppOptions::Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("baud");
        using A = AppOptions::Action;
        QTest::newRow("nothing") << QStringList{} << A::Run << "" << "" << 0 << "" << "";
        QTest::newRow("file") << QStringList{"walk.kvx"} << A::Run << "walk.kvx" << "" << 0 << "" << "";
        QTest::newRow("tcp") << QStringList{"--connect", "tcp://127.0.0.1:6000"} << A::Run << "" << "127.0.0.1"
                             << 6000 << "" << "";
        QTest::newRow("device and baud") << QStringList{"--connect", "/dev/pts/3", "--baud", "115200"} << A::Run
                                         << "" << "" << 0 << "/dev/pts/3" << "115200";
        // In rows that expect Error, the columns after the action only fill the row: parse returns
        // before it compares them.
        QTest::newRow("tcp without port") << QStringList{"--connect", "tcp://localhost"} << A::Error << "" << "" << 0
                                          << "" << "";
        QTest::newRow("bad baud") << QStringList{"--connect", "/dev/pts/3", "--baud", "fast"} << A::Error << ""
                                  << "" << 0 << "" << "";
        QTest::newRow("baud without device") << QStringList{"--baud", "9600"} << A::Error << "" << "" << 0 << ""
                                             << "";
        QTest::newRow("two files: the first opens") << QStringList{"a.kvx", "b.kvx"} << A::Run << "a.kvx" << ""
                                                    << 0 << "" << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << A::Error << "" << "" << 0 << "" << "";
        QTest::newRow("version") << QStringList{"--version"} << A::ShowVersion << "" << "" << 0 << "" << "";
        QTest::newRow("help") << QStringList{"--help"} << A::ShowHelp << "" << "" << 0 << "" << "";
    }
    // "--demo" runs alone; together with "--connect" it is an error, and the message must name the
    // option that clashes.
    void demoGoesAlone()
    {
        const AppOptions demo = AppOptions::parse({"korvand", "--demo"});
        QCOMPARE(demo.action, AppOptions::Action::Run);
        QVERIFY(demo.connect.demo);
        QVERIFY(!AppOptions::parse({"korvand"}).connect.demo);
        const AppOptions both = AppOptions::parse({"korvand", "--demo", "--connect", "tcp://127.0.0.1:6000"});
        QCOMPARE(both.action, AppOptions::Action::Error);
        QVERIFY(both.error.contains(QLatin1StringView("--connect")));
    }
    void parse()
    {
        QFETCH(QStringList, args);
        // The row's first argument moves to index 1, which the warning check at the end relies on:
        // "a.kvx b.kvx" gives three entries with a file at index 1, so a warning is due, while
        // "walk.kvx" gives two and must stay silent.
        args.prepend(QStringLiteral("korvand"));
        const AppOptions o = AppOptions::parse(args);
        QTEST(o.action, "action");
        if (o.action == AppOptions::Action::Error) {
            QVERIFY(!o.error.isEmpty());
            return;
        }
        QTEST(o.file, "file");
        QTEST(o.connect.host, "host");
        // QTEST needs both sides to have the same type, and the column is an int.
        QTEST(int(o.connect.port), "port");
        QTEST(o.connect.device, "device");
        QTEST(o.connect.baud, "baud");
        // Files beyond the first are named in a warning, and only then.
        QCOMPARE(!o.warning.isEmpty(), args.size() > 2 && !args.at(1).startsWith(u'-'));
    }

    void configDir()
    {
        const AppOptions o = AppOptions::parse({QStringLiteral("korvand"), QStringLiteral("--config-dir"),
                                                QStringLiteral("/tmp/k")});
        QCOMPARE(o.configDir, QStringLiteral("/tmp/k"));
    }
};

QTEST_APPLESS_MAIN(TestAppOptions)
#include "tst_appoptions.moc"
