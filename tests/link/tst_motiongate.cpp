#include "link/motiongate.h"

#include <QTest>

// The gate's own rules beyond the limits: trim and its reverse, the time a speed limit
// or the soft start gives a line, files against live moves, and the promise that the
// defaults with soft start off change nothing.
class TestMotionGate final : public QObject
{
    Q_OBJECT

private:
    // Channel 1: 900..2100, trim +50, reference 1400. Channel 2: trim -30, speed
    // 1000 µs/s. Channel 3: speed 500 µs/s. Soft start off unless a test turns it on.
    static void setUp(MotionGate &gate)
    {
        gate.setSetup(1, {{900, 2100}, 50, 0, QStringLiteral("L knee")});
        gate.setSetup(2, {{}, -30, 1000, {}});
        gate.setSetup(3, {{}, 0, 500, {}});
        gate.limits().setReferenceSource([](int) { return 1400; });
        gate.setSoftStart(0);
    }

private slots:
    void trimAndLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("held");
        QTest::newRow("trim added") << "#1P1500T1000" << "#1P1550T1000" << false;
        QTest::newRow("negative trim") << "#2P1500T1000" << "#2P1470T1000" << false;
        QTest::newRow("trim, then the limit") << "#1P2080T1000" << "#1P2100T1000" << true;
        QTest::newRow("limit below, trim cannot lift it") << "#1P600T10" << "#1P900T10" << true;
        // The board keeps its references trimmed: an offset inside the limits stays.
        QTest::newRow("relative inside") << "#1P+20T500" << "#1P+20T500" << false;
        QTest::newRow("relative over the limit") << "#1P+900T500" << "#1P+650T500" << true;
        QTest::newRow("reference store trimmed") << "#CK#1P1500#2P1500T1000" << "#CK#1P1550#2P1470T1000" << false;
        QTest::newRow("sound line untouched") << "#MP3=#1P1500" << "#MP3=#1P1500" << false;
        QTest::newRow("untouched channel") << "#9P3000T100" << "#9P3000T100" << false;
    }
    void trimAndLimits()
    {
        QFETCH(QString, text);
        MotionGate gate;
        setUp(gate);
        const MotionGate::Outcome out = gate.pass(text, MotionGate::Context::FileFirst);
        QTEST(out.text, "sent");
        QTEST(out.held, "held");
        QCOMPARE(gate.hold(text), out.text);
    }

    // What a read-back or the reference read reports is the trimmed pulse; the panel
    // gets what the user typed.
    void untrim_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("read-back") << "PWMR#001P1550#002P1470#003P1500" << "PWMR#001P1500#002P1500#003P1500";
        QTest::newRow("reference read") << "#1P0950#2P2000" << "#1P900#2P2030";
        QTest::newRow("signed groups left") << "#1P+20" << "#1P+20";
    }
    void untrim()
    {
        QFETCH(QString, reply);
        MotionGate gate;
        setUp(gate);
        QTEST(gate.untrim(reply), "shown");
        const QString shown = gate.untrim(reply);
        if (!reply.contains(u'+'))
            QCOMPARE(gate.untrim(gate.hold(shown)), shown);
    }

    // A line carries one time: the longest any of its channels needs from where it is.
    void stretchedTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("sent");
        // Both known at 1000 (wire) since 0 ms.
        QTest::newRow("channel 3 is the slowest") << "#2P1530#3P1500T100" << qint64(0) << "#2P1500#3P1500T1000";
        QTest::newRow("channel 2 is the slowest") << "#2P2030#3P1100T100" << qint64(0) << "#2P2000#3P1100T1000";
        QTest::newRow("time long enough") << "#3P1500T1500" << qint64(0) << "#3P1500T1500";
        QTest::newRow("no time given") << "#3P1250" << qint64(0) << "#3P1250T500";
        QTest::newRow("empty time") << "#3P1250T" << qint64(0) << "#3P1250T500";
        QTest::newRow("unlimited channel alongside") << "#3P1100#9P2500T50" << qint64(0) << "#3P1100#9P2500T200";
        QTest::newRow("live move, CR LF kept") << "#3P1100T100\r\n" << qint64(0) << "#3P1100T200\r\n";
    }
    void stretchedTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, now);
        MotionGate gate;
        setUp(gate);
        gate.positionKnown(2, 1000, 0);
        gate.positionKnown(3, 1000, 0);
        const MotionGate::Outcome out = gate.pass(text, MotionGate::Context::Live, now);
        QTEST(out.text, "sent");
        QCOMPARE(out.slowed, out.text != text);
    }

    // The distance counts from where the board has the servo by now, a move still
    // running included; a servo whose place is unknown may be at either end.
    void distanceFromWhereTheServoIs()
    {
        MotionGate gate;
        setUp(gate);
        gate.positionKnown(3, 1000, 0);
        QCOMPARE(gate.pass("#3P2000T100", MotionGate::Context::Live, 0).text, "#3P2000T2000");
        // Half-way at 1 s: back to 1000 is 500 µs away.
        QCOMPARE(gate.pass("#3P1000T100", MotionGate::Context::Live, 1000).text, "#3P1000T1000");
        // Arrived: a second later, nothing to do.
        QCOMPARE(gate.pass("#3P1000T10", MotionGate::Context::Live, 3000).text, "#3P1000T10");
        // A stored file runs, or every servo stops: the board moved by itself.
        QCOMPARE(gate.pass("#STOP\r\n", MotionGate::Context::Live, 3000).text, "#STOP\r\n");
        QCOMPARE(gate.pass("#3P1500T10", MotionGate::Context::Live, 3000).text, "#3P1500T2000");
        gate.pass("#walkGC1\r\n", MotionGate::Context::Live, 6000);
        QCOMPARE(gate.pass("#3P2400T10", MotionGate::Context::Live, 6000).text, "#3P2400T3800");
    }

    // The first live move of a channel after a link opened or the board restarted goes
    // at the soft-start speed over the longest way inside its limits; a read-back
    // makes the place known.
    void softStart_data()
    {
        QTest::addColumn<int>("softStart");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("default, middle") << 3000 << "#5P1500T100" << "#5P1500T1500" << "#5P1500T100";
        QTest::newRow("default, near one end") << 3000 << "#5P2400T100" << "#5P2400T2850" << "#5P2400T100";
        QTest::newRow("inside limits") << 3000 << "#1P1450T100" << "#1P1500T900" << "#1P1500T100";
        QTest::newRow("slower speed limit wins") << 3000 << "#3P1500T100" << "#3P1500T2000" << "#3P1500T100";
        QTest::newRow("long enough already") << 3000 << "#5P1500T5000" << "#5P1500T5000" << "#5P1500T5000";
        QTest::newRow("several channels") << 3000 << "#5P1500#6P700T100" << "#5P1500#6P700T2700"
                                          << "#5P1500#6P700T100";
        QTest::newRow("off") << 0 << "#5P1500T100" << "#5P1500T100" << "#5P1500T100";
        QTest::newRow("no servo group") << 3000 << "#Delay=100" << "#Delay=100" << "#Delay=100";
    }
    void softStart()
    {
        QFETCH(int, softStart);
        QFETCH(QString, text);
        MotionGate gate;
        setUp(gate);
        gate.setSoftStart(softStart);
        // Once after the link opened, once more after the board restarted.
        for (int opened = 0; opened < 2; ++opened) {
            gate.restart();
            QTEST(gate.pass(text, MotionGate::Context::Live, 0).text, "first");
            QTEST(gate.pass(text, MotionGate::Context::Live, 100'000).text, "second");
        }
        // A file stored on the board is no live move: no soft start.
        gate.restart();
        QCOMPARE(gate.pass(text, MotionGate::Context::FileFirst).text, gate.hold(text));
        // Read back: the place is known.
        gate.restart();
        gate.positionKnown(5, 1500, 0);
        QCOMPARE(gate.pass("#5P1500T100", MotionGate::Context::Live, 0).text, "#5P1500T100");
    }

    // A file keeps its first row as it stands; a speed limit acts between its rows.
    void fileRows()
    {
        MotionGate gate;
        setUp(gate);
        gate.setSoftStart(MotionGate::kSoftStartDefault);
        const QStringList rows{"#3P2500T100", "#3P1500T100", "#Delay=500", "#3P1500#2P2030T100", "#9P500T20"};
        const QStringList stored{"#3P2500T100", "#3P1500T2000", "#Delay=500", "#3P1500#2P2000T100", "#9P500T20"};
        QCOMPARE(gate.passFile(rows), stored);
        // Row by row through the link: the same, and the live state is not touched.
        gate.restart();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto context = i == 0 ? MotionGate::Context::FileFirst : MotionGate::Context::FileRow;
            QCOMPARE(gate.pass(rows[i], context).text, stored[i]);
        }
        QCOMPARE(gate.pass("#5P1500T100", MotionGate::Context::Live, 0).text, "#5P1500T1500");
        // The list's marks: a row against the one before it.
        QVERIFY(gate.preview("#3P1500T100", "#3P2500T100").slowed);
        QVERIFY(!gate.preview("#3P1500T100", "").changed());
        QVERIFY(gate.preview("#1P2500T100", "").held);
    }

    // Untouched setups with soft start off: every path's text goes out byte for byte,
    // out-of-range pulses included, also with a range set to the full 500..2500.
    void defaultsChangeNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("slider") << "#5P1720T100\r\n";
        QTest::newRow("timeline pose") << "#1P1500#2P1600#32P700T100\r\n";
        QTest::newRow("row, out of range") << "#1P3000#2P100T1000";
        QTest::newRow("row without time") << "#1P1500";
        QTest::newRow("relative row") << "#1P+2000T1000\r\n";
        QTest::newRow("reference store") << "#CK#1P1500#2P1500T1000\r\n";
        QTest::newRow("reference return") << "#1P1500#2P1500T2000\r\n";
        QTest::newRow("key map") << "#PS2#1K#2P2500T500#2K#0GC1\r\n";
        QTest::newRow("sound") << "#MP3=song\r\n";
        QTest::newRow("delay") << "#Delay=3000\r\n";
        QTest::newRow("stop") << "#STOP\r\n";
        QTest::newRow("run file") << "#walkGC1\r\n";
        QTest::newRow("read-back") << "#255PRAD\r\n";
        QTest::newRow("typed junk") << "#1P1500T100T200#\r\n\r\n";
    }
    void defaultsChangeNothing()
    {
        QFETCH(QString, text);
        MotionGate gate;
        gate.setSoftStart(0);
        gate.limits().setRange(1, {500, 2500});
        gate.restart();
        for (auto context : {MotionGate::Context::Live, MotionGate::Context::FileFirst, MotionGate::Context::FileRow})
            QCOMPARE(gate.pass(text, context, 0).text, text);
        QCOMPARE(gate.untrim(text), text);
    }

    void setupsHeld()
    {
        MotionGate gate;
        int told = 0;
        gate.setSetupListener([&told](int) { ++told; });
        QVERIFY(gate.setSetup(4, {{}, 999, -5, QStringLiteral("neck")}));
        QCOMPARE(gate.setup(4).trim, ChannelSetup::kTrimMost);
        QCOMPARE(gate.setup(4).speed, 0);
        QCOMPARE(told, 1);
        QVERIFY(gate.setSetup(4, gate.setup(4)));
        QCOMPARE(told, 1);
        QVERIFY(!gate.setSetup(33, {}));
    }
};

QTEST_GUILESS_MAIN(TestMotionGate)
#include "tst_motiongate.moc"
