/*
 * Checks that pulses in outgoing command text are held within per-channel limits, and that the
 * limits themselves are stored and parsed correctly. MotionGate owns a PulseLimits object; hold()
 * returns the text with out-of-range pulses rewritten, and preview() tells whether that would
 * change anything. Absolute pulses are compared directly, while relative ones are judged by where
 * they land from a reference supplied through a callback. Limits and reference source therefore
 * have to be set before text goes through the gate.
 */
#include "link/motiongate.h"

#include <QTest>

// Channels 1 and 2 limited, the rest at their defaults; channel 1's reference is 1400,
// channel 2's 2000.
class TestPulseLimits final : public QObject
{
    Q_OBJECT

private:
    static void limit(MotionGate &gate)
    {
        gate.limits().setRange(1, {900, 2100});
        gate.limits().setRange(2, {1000, 1800});
        // Channel 2's reference lies above its own maximum of 1800; the row with the unsigned
        // reference over the limit depends on that.
        gate.limits().setReferenceSource([](int channel) { return channel == 2 ? 2000 : 1400; });
    }

private slots:
    void clamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("inside") << "#1P1500T1000"
                                << "#1P1500T1000";
        // Both ends of a range are inclusive.
        QTest::newRow("at both limits") << "#1P900#2P1800T100"
                                        << "#1P900#2P1800T100";
        QTest::newRow("above") << "#1P2500T100\r\n"
                               << "#1P2100T100\r\n";
        // 0600 is read as 600 and raised to 900. A replaced number is written without the leading
        // zero.
        QTest::newRow("below, leading zero") << "#1P0600T100"
                                             << "#1P900T100";
        QTest::newRow("several channels in one line") << "#1P500#2P2400#3P2500#4P600T1000"
                                                      << "#1P900#2P1800#3P2500#4P600T1000";
        // A number too long for an int must still count as too high. Wrapping or failing to parse
        // could let it through or turn it into a low pulse.
        QTest::newRow("runaway digits") << "#2P99999999999999999T1"
                                        << "#2P1800T1";
        // 1400 + 20 = 1420 and 2000 - 300 = 1700 both land inside their ranges, so the text stays
        // as it was.
        QTest::newRow("relative inside") << "#1P+20#2P-300T500"
                                         << "#1P+20#2P-300T500";
        // 1400 + 900 = 2300 is over 2100, so the offset shrinks to 2100 - 1400 = +700. The command
        // stays relative.
        QTest::newRow("relative above") << "#1P+900T500"
                                        << "#1P+700T500";
        // 1400 - 800 = 600 is under 900, so the offset becomes 900 - 1400 = -500.
        QTest::newRow("relative below") << "#1P-800T500"
                                        << "#1P-500T500";
        // 2000 is already above channel 2's maximum: the offset turns negative.
        QTest::newRow("relative unsigned reference over limit") << "#2P+0T500"
                                                                << "#2P-200T500";
        // Pulses behind a leading #CK are held as well; channel 5 still has the default maximum of
        // 2500 and passes.
        QTest::newRow("reference store") << "#CK#1P2200#5P2500T1000\r\n"
                                         << "#CK#1P2100#5P2500T1000\r\n";
        QTest::newRow("key map command inside a key map") << "#PS2#1K#2P2500T500#2K#0GC1\r\n"
                                                          << "#PS2#1K#2P1800T500#2K#0GC1\r\n";
        // 2500 is over channel 1's maximum, yet it stays: what looks like a servo group here
        // belongs to a sound line.
        QTest::newRow("sound line untouched") << "#MP3=#1P2500"
                                              << "#MP3=#1P2500";
        QTest::newRow("LED line untouched") << "#LED#1P2500"
                                            << "#LED#1P2500";
        QTest::newRow("delay line") << "#Delay=3000"
                                    << "#Delay=3000";
        // A P followed by letters is not a pulse, even behind a limited channel as in #1PULK.
        QTest::newRow("all-servo commands") << "#255PRAD\r\n#255PID001\r\n#1PULK\r\n"
                                            << "#255PRAD\r\n#255PID001\r\n#1PULK\r\n";
        // Only channels 1 to 32 have limits; other numbers pass through unchanged.
        QTest::newRow("channel 0 and 33") << "#0P3000#33P3000T1"
                                          << "#0P3000#33P3000T1";
        QTest::newRow("no digits") << "#1P+T100#1PT100"
                                   << "#1P+T100#1PT100";
        QTest::newRow("two lines") << "#1P3000T1\r\n#2P100T1\r\n"
                                   << "#1P2100T1\r\n#2P1000T1\r\n";
    }
    void clamp()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        MotionGate gate;
        limit(gate);
        QCOMPARE(gate.hold(text), sent);
        // preview() must report a hold exactly when hold() altered the text, so the two cannot
        // drift apart.
        QCOMPARE(gate.preview(text, {}).held, text != sent);
    }

    void setRange_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("heldMinimum");
        QTest::addColumn<int>("heldMaximum");
        QTest::newRow("plain") << 32 << 700 << 2300 << true << 700 << 2300;
        // The range is accepted but cut to what the board takes, 500 to 2500.
        QTest::newRow("outside the board's range") << 3 << 100 << 4000 << true << 500 << 2500;
        QTest::newRow("reversed") << 3 << 2000 << 1000 << true << 1000 << 2000;
        // A refused channel can still be asked for its range and answers with the defaults.
        QTest::newRow("channel 0") << 0 << 700 << 2300 << false << 500 << 2500;
        QTest::newRow("channel 33") << 33 << 700 << 2300 << false << 500 << 2500;
    }
    void setRange()
    {
        QFETCH(int, channel);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        PulseLimits limits;
        QTEST(limits.setRange(channel, {minimum, maximum}), "taken");
        QTEST(limits.range(channel).minimum, "heldMinimum");
        QTEST(limits.range(channel).maximum, "heldMaximum");
    }

    // Parsing is stricter than setRange(): a reversed range or one beyond 500 to 2500 is rejected
    // here, where setRange() swaps or narrows it.
    void parseRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("plain") << "800-2200" << true << 800 << 2200;
        QTest::newRow("blanks") << " 800 - 2200 " << true << 800 << 2200;
        QTest::newRow("defaults") << "500-2500" << true << 500 << 2500;
        // Equal ends are valid and pin the channel to a single pulse.
        QTest::newRow("equal") << "1500-1500" << true << 1500 << 1500;
        QTest::newRow("reversed") << "2200-800" << false << 0 << 0;
        QTest::newRow("below 500") << "400-2200" << false << 0 << 0;
        QTest::newRow("above 2500") << "800-2600" << false << 0 << 0;
        QTest::newRow("one number") << "800" << false << 0 << 0;
        QTest::newRow("words") << "low-high" << false << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << 0;
    }
    void parseRange()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<PulseLimits::Range> range = PulseLimits::parseRange(text);
        QCOMPARE(range.has_value(), valid);
        // The zeros in the invalid rows are fillers, and an empty optional must not be
        // dereferenced.
        if (!valid)
            return;
        QTEST(range->minimum, "minimum");
        QTEST(range->maximum, "maximum");
        // What rangeText() writes must be readable by parseRange() and give the same range back.
        QCOMPARE(PulseLimits::parseRange(PulseLimits::rangeText(*range)), range);
    }
};

QTEST_APPLESS_MAIN(TestPulseLimits)
#include "tst_pulselimits.moc"
