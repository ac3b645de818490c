#include "link/livethrottle.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono;

class TestLiveThrottle final : public QObject
{
    Q_OBJECT

    struct Wire
    {
        QStringList sent;
        microseconds backlog{0};
        int settled = 0;
        LiveThrottle throttle{{[this] { return backlog; },
                               [this](const QList<std::pair<int, int>> &pulses) {
                                   QStringList move;
                                   for (const auto &[channel, pulse] : pulses)
                                       move << QStringLiteral("%1:%2").arg(channel).arg(pulse);
                                   sent << move.join(u' ');
                               },
                               [this] { ++settled; }}};
    };

private slots:
    // One move per tick, for the channel changed last, with its newest value.
    void aTickSendsTheNewestValueOfTheLastChannel()
    {
        Wire w;
        w.throttle.move(5, 1500);
        w.throttle.move(5, 1520);
        w.throttle.move(3, 1600);
        w.throttle.move(7, 1400);
        w.throttle.move(7, 1410);
        QVERIFY(w.throttle.isArmed());
        QVERIFY(w.sent.isEmpty()); // nothing before the tick
        QTRY_COMPARE(w.sent, QStringList{"7:1410"});
        QCOMPARE(w.settled, 1);
        QVERIFY(!w.throttle.isArmed());
    }

    // A wire that still holds earlier bytes makes the move wait; it then goes with the
    // value it has by then instead of every value on the way.
    void aBusyWireGetsOnlyTheNewestValue()
    {
        Wire w;
        w.backlog = milliseconds(30);
        w.throttle.move(2, 1000);
        QTest::qWait(int(duration_cast<milliseconds>(LiveThrottle::kTick).count()) * 2);
        w.throttle.move(2, 1100);
        w.throttle.move(2, 1200);
        QVERIFY(w.sent.isEmpty());
        w.backlog = microseconds(0);
        QTRY_COMPARE(w.sent, QStringList{"2:1200"});
        QCOMPARE(w.settled, 1);
    }

    // A pose (the timeline scrubbed) goes in one move with the slider's channel, each
    // channel at its newest value, in channel order.
    void aPoseGoesAsOneMove()
    {
        Wire w;
        w.throttle.pose({{2, 1100}, {1, 1000}});
        w.throttle.move(3, 1600);
        w.throttle.pose({{2, 1200}, {40, 1500}});
        QTRY_COMPARE(w.sent, QStringList{"1:1000 2:1200 3:1600"});
        QCOMPARE(w.settled, 1);
    }

    void clearDropsTheMove()
    {
        Wire w;
        w.throttle.move(4, 900);
        w.throttle.clear();
        QVERIFY(!w.throttle.isArmed());
        QCOMPARE(w.settled, 1);
        w.throttle.move(4, 950); // the throttle still works afterwards
        QTRY_COMPARE(w.sent, QStringList{"4:950"});
    }
};

QTEST_GUILESS_MAIN(TestLiveThrottle)
#include "tst_livethrottle.moc"
