/*
 * Checks how a servo read-back text is turned into pulses in a PanelPose, and what the result
 * reports about it: whether it was applied, which channels it named and the time, if there was
 * one. The rows give the text and the outcome, and the test slot runs each of them on a freshly
 * filled pose. Comparing all channels afterwards also catches a write to a channel the text did
 * not name.
 */
#include "panel/pwmread.h"

#include <QTest>

class TestPwmRead final : public QObject
{
    Q_OBJECT

private slots:
    void pwmtoServoPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QList<int>>("pulses");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("time");

        using L = QList<int>;
        // Reading starts after "PWMR", so the 255 in front of it is not taken for a channel; the
        // line end is not part of the last pulse.
        QTest::newRow("reply") << "#255PWMR#1P1600#2P1400\r\n" << true << L{1, 2} << L{1600, 1400} << false << "";
        QTest::newRow("entries before the marker dropped")
            << "#9P1000#255PWMR#1P1600" << true << L{1} << L{1600} << false << "";
        QTest::newRow("no marker") << "#3P1700" << true << L{3} << L{1700} << false << "";
        QTest::newRow("zero-padded channel") << "PWMR#001P1600#032P900" << true << L{1, 32} << L{1600, 900} << false << "";
        QTest::newRow("channel 40 skipped") << "PWMR#40P1500#1P1600" << true << L{1} << L{1600} << false << "";
        QTest::newRow("channel 0 and text skipped") << "PWMR#0P1500#xP1500#2P1600" << true << L{2} << L{1600} << false << "";
        // Pulses are held within 500 to 2500: 3000 becomes 2500, while -5 and text without digits
        // end at 500.
        QTest::newRow("above range") << "PWMR#1P3000" << true << L{1} << L{2500} << false << "";
        QTest::newRow("negative") << "PWMR#1P-5" << true << L{1} << L{500} << false << "";
        QTest::newRow("no digits") << "PWMR#1Pabc" << true << L{1} << L{500} << false << "";
        QTest::newRow("huge") << "PWMR#1P99999999999999999999" << true << L{1} << L{2500} << false << "";
        QTest::newRow("trailing text") << "PWMR#1P1600!#2P1700 ok" << true << L{1, 2} << L{1600, 1700} << false << "";
        QTest::newRow("group without P stops") << "PWMR#1P1600#2" << true << L{1} << L{1600} << false << "";
        // The time is handed on as text, without the line end.
        QTest::newRow("time to the line end") << "#1P1500#2P1700T1000\r\n" << true << L{1, 2} << L{1500, 1700} << true << "1000";
        QTest::newRow("empty time") << "#1P1500T" << true << L{1} << L{1500} << true << "";
        // The cut after the "T" grows with its position: here 18 characters.
        QTest::newRow("T before entries") << "#1P1500T100#2P1700" << true << L{1} << L{1500} << true << "100#2P1700";
        // A time longer than the cut: 15 characters go to the box, one fewer is removed
        // after the "T", and what stays joins the entry before it (1 + "56789").
        QTest::newRow("time cut at its length")
            << "#1P1T1234567890123456789" << true << L{1} << L{2500} << true << "123456789012345";
        // Without a "#", or without a "P", nothing is applied, and the pose must come out as it
        // went in.
        QTest::newRow("no #") << "PWMR1P1500" << false << L{} << L{} << false << "";
        QTest::newRow("no P") << "#1500T100" << false << L{} << L{} << false << "";
        QTest::newRow("empty") << "" << false << L{} << L{} << false << "";
    }
    void pwmtoServoPosition()
    {
        QFETCH(QString, text);
        QFETCH(bool, applied);
        QFETCH(QList<int>, channels);
        QFETCH(QList<int>, pulses);
        QFETCH(bool, hasTime);
        QFETCH(QString, time);

        PanelPose pose;
        // 1234 and 1300 occur in no row, so a channel that was written by mistake cannot pass as
        // untouched.
        for (int n = 1; n <= PanelPose::kChannels; ++n) {
            pose.ch[n].P = 1234;
            pose.ch[n].R = 1300;
        }
        // The expected pose is the starting pose with just the row's channels replaced; the lists
        // of channels and pulses run in parallel.
        PanelPose expected = pose;
        for (qsizetype i = 0; i < channels.size(); ++i)
            expected.ch[channels[i]].P = pulses[i];

        const PwmRead::Result r = PwmRead::pwmtoServoPosition(text, pose);
        QCOMPARE(r.applied, applied);
        QCOMPARE(r.channels, channels);
        // A failed comparison leaves the test, so the optional is read below only when it holds a
        // time.
        QCOMPARE(r.time.has_value(), hasTime);
        if (hasTime)
            QCOMPARE(*r.time, time);
        for (int n = 1; n <= PanelPose::kChannels; ++n) {
            QCOMPARE(pose.ch[n].P, expected.ch[n].P);
            QCOMPARE(pose.ch[n].R, 1300); // the reference is never touched
        }
    }
};

QTEST_APPLESS_MAIN(TestPwmRead)
#include "tst_pwmread.moc"
