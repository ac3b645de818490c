// The list files as the tool reads, writes and checks them, with config.ini's panel.
#include "cli/clilists.h"
#include "link/motiongate.h"
#include "settings/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// check() is run on single lines against a gate and reference pulses made in the test; the
// conversion goes through real files, with the references coming from config.ini.
class TestCliLists final : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("line");
        // An empty key stands for a line with no finding. In the other rows the first argument is
        // the row number, counted from 1.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("fine") << "#1P1500#2P1600T1000" << "" << QStringList{};
        QTest::newRow("not a servo line") << "#Delay=100" << "" << QStringList{};
        QTest::newRow("control character") << "#1P1500\r#Format" << "Cli.CheckControl" << QStringList{"1"};
        QTest::newRow("outside the code page") << "#MP3=\U0001F600" << "Cli.CheckCodePage" << QStringList{"1"};
        QTest::newRow("no such channel") << "#33P1500T100" << "Cli.CheckChannel" << QStringList{"1", "33"};
        QTest::newRow("pulse too high") << "#2P2600T100" << "Cli.CheckRange" << QStringList{"1", "2", "2600"};
        // Relative to the reference 1500: 1500 + 1100 = 2600, refused just like the absolute 2600.
        QTest::newRow("relative past the end") << "#2P+1100T100" << "Cli.CheckRange" << QStringList{"1", "2", "2600"};
        // Channel 1 alone has a narrower range, 800 to 2200. A pulse of 2300 is therefore not out
        // of range but cut to 2200, and the finding shows the line as limited.
        QTest::newRow("limited") << "#1P2300T100" << "Cli.CheckLimited" << QStringList{"1", "#1P2200T100"};
        // 1500 + 900 = 2400 is cut to 2200, and the line stays relative: 2200 - 1500 = +700.
        QTest::newRow("relative, limited") << "#1P+900T100" << "Cli.CheckLimited" << QStringList{"1", "#1P+700T100"};
    }

    void check()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(QStringList, args);
        CliLists::Pulses refs{};
        refs.fill(1500);
        MotionGate gate;
        gate.limits().setRange(1, {800, 2200});
        // The gate reads the references through this lambda, which holds `refs` by reference, so
        // the array must outlive the gate.
        gate.limits().setReferenceSource([&refs](int channel) { return refs[std::size_t(channel)]; });
        const QList<CliLists::Finding> findings = CliLists::check({line}, gate, refs);
        // Leaves here because first() must not be called on an empty list.
        if (key.isEmpty()) {
            QVERIFY(findings.isEmpty());
            return;
        }
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().row, 1);
        QCOMPARE(findings.first().what.key, key);
        QCOMPARE(findings.first().what.args, args);
    }

    // A command file becomes an action file against config.ini's references and back.
    void convertRoundTrip()
    {
        QTemporaryDir dir;
        {
            // The inner block closes both files, so their content is on disk before Settings and
            // CliLists open them.
            QFile ini(dir.filePath(QStringLiteral("config.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Config]\nReferPosition=#1P1400#2P1600\n");
            QFile txt(dir.filePath(QStringLiteral("walk.txt")));
            QVERIFY(txt.open(QIODevice::WriteOnly));
            txt.write("#1P1500#2P1500T800\r\n#Delay=100\r\n");
        }
        const Settings settings(dir.filePath(QStringLiteral("config.ini")));
        const CliLists lists(settings);
        const CliLists::Loaded txt = lists.open(dir.filePath(QStringLiteral("walk.txt")));
        QVERIFY(!txt.error);
        QCOMPARE(txt.lines, QStringList({"#1P1500#2P1500T800", "#Delay=100"}));
        // The array is indexed by channel number, so entry 1 is the 1400 of "#1P1400".
        QCOMPARE(txt.references[1], 1400);
        // save() returns an error or nothing, so the negation means success.
        QVERIFY(!lists.save(dir.filePath(QStringLiteral("walk.kvx")), txt.lines, txt.references));
        const CliLists::Loaded kvx = lists.open(dir.filePath(QStringLiteral("walk.kvx")));
        QVERIFY(!kvx.error);
        // Saving and loading use the same references, so the lines come back unchanged, including
        // the one that is no servo move.
        QCOMPARE(kvx.lines, txt.lines);

        const CliLists::Loaded missing = lists.open(dir.filePath(QStringLiteral("none.kvx")));
        QVERIFY(missing.error);
        QVERIFY(missing.error->args.contains(dir.filePath(QStringLiteral("none.kvx"))));
    }
};

QTEST_GUILESS_MAIN(TestCliLists)
#include "tst_clilists.moc"
