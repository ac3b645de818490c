// Smoothing: the rows it writes, byte for byte, and for random moves the promises it
// keeps: each move ends on its pulses, takes its time, and stays on the eased curve.
#include "timeline/motionmodel.h"
#include "timeline/motionsmoothing.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using Easing = MotionSmoothing::Easing;

class TestSmoothing final : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("easing");
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("expected");

        const QStringList walk{"#1P1000#2P1500T100", "#1P2000#2P1500T200", "#1P+100T120", "#MP3=0001"};
        // Channel 2 does not move: it is written once, at the end. The relative row
        // stays relative; 1866.67 and 1733.33 round to the nearest pulse.
        QTest::newRow("linear") << walk << QList<int>{1, 2, 3} << int(Easing::Linear) << 40
                                << QStringList{"#1P1000#2P1500T100", "#1P1200T40", "#1P1400T40", "#1P1600T40",
                                               "#1P1800T40", "#1P2000#2P1500T40", "#1P+367T40", "#1P+233T40",
                                               "#1P+100T40", "#MP3=0001"};
        QTest::newRow("ease in") << walk << QList<int>{1} << int(Easing::EaseIn) << 40
                                 << QStringList{"#1P1000#2P1500T100", "#1P1040T40", "#1P1160T40", "#1P1360T40",
                                                "#1P1640T40", "#1P2000#2P1500T40", "#1P+100T120", "#MP3=0001"};
        // 250 ms in 60 ms steps: three steps and a last row of 70 ms.
        QTest::newRow("rest in the last row")
            << QStringList{"#3P1000T10", "#3P2000T250"} << QList<int>{0, 1} << int(Easing::EaseOut) << 60
            << QStringList{"#3P1000T10", "#3P1422T60", "#3P1730T60", "#3P1922T60", "#3P2000T70"};
        // The first row has no pulse before it; a time under two steps stays one row.
        QTest::newRow("nothing to smooth") << QStringList{"#1P1000T1000", "#1P2000T30"} << QList<int>{0, 1}
                                           << int(Easing::EaseInOut) << 20
                                           << QStringList{"#1P1000T1000", "#1P2000T30"};
    }

    void rows()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, selected);
        QFETCH(int, easing);
        QFETCH(int, step);
        QFETCH(QStringList, expected);
        MotionModel model;
        model.setLines(lines);
        const MotionSmoothing::Result result = MotionSmoothing::smooth(model, lines, selected, Easing(easing), step);
        QCOMPARE(result.lines, expected);
    }

    void randomMovesKeepTheirPromises()
    {
        QRandomGenerator random(7);
        for (int round = 0; round < 300; ++round) {
            CommandLines::Pulses references;
            for (int &r : references)
                r = random.bounded(900, 2100);
            QString pose;
            QString move;
            for (int n = 1; n <= 32; ++n) {
                const bool moved = random.bounded(3) == 0;
                if (moved || random.bounded(2))
                    pose += QStringLiteral("#%1P%2").arg(n).arg(random.bounded(500, 2501));
                if (!moved)
                    continue;
                if (random.bounded(2)) {
                    move += QStringLiteral("#%1P%2").arg(n).arg(random.bounded(500, 2501));
                } else {
                    const int offset = random.bounded(-600, 601);
                    move += QStringLiteral("#%1P%2%3").arg(n).arg(offset < 0 ? u'-' : u'+').arg(std::abs(offset));
                }
            }
            if (move.isEmpty())
                continue;
            const qint64 time = random.bounded(40, 3000);
            const int step = random.bounded(MotionSmoothing::kMinStep, MotionSmoothing::kMaxStep + 1);
            const auto easing = Easing(random.bounded(4));
            const QStringList lines{pose + QStringLiteral("T500"), move + QStringLiteral("T%1").arg(time)};

            MotionModel before;
            before.setReferences(references);
            before.setLines(lines);
            const MotionSmoothing::Result result = MotionSmoothing::smooth(before, lines, {0, 1}, easing, step);
            MotionModel after;
            after.setReferences(references);
            after.setLines(result.lines);
            if (result.moves == 0) {
                QCOMPARE(result.lines, lines);
                continue;
            }
            QCOMPARE(result.first, 1);
            QCOMPARE(result.last, int(result.lines.size()) - 1);
            // The short rows' times add up to the move's time, and the last row ends on
            // exactly the move's pulses for every channel the move names.
            qint64 sum = 0;
            for (int row = 1; row < after.count(); ++row)
                sum += after.row(row).time;
            QCOMPARE(sum, time);
            const int last = after.count() - 1;
            for (int n = 1; n <= 32; ++n)
                QCOMPARE(after.targetOf(last, n), before.targetOf(1, n));
            // Each short row's pulse is the eased curve at the end of its step, rounded.
            qint64 elapsed = 0;
            for (int row = 1; row < last; ++row) {
                elapsed += after.row(row).time;
                const double share = MotionSmoothing::ease(easing, double(elapsed) / double(time));
                for (int n = 1; n <= 32; ++n) {
                    const std::optional<int> pulse = after.targetOf(row, n);
                    if (!pulse)
                        continue;
                    const double from = *before.heldBefore(1, n);
                    const double exact = from + (*before.targetOf(1, n) - from) * share;
                    QVERIFY2(std::abs(*pulse - exact) <= 0.5 + 1e-9,
                             qPrintable(QStringLiteral("S%1 row %2: %3 vs %4").arg(n).arg(row).arg(*pulse).arg(exact)));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSmoothing)
#include "tst_smoothing.moc"
