#include "link/livethrottle.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <vector>

using namespace std::chrono;

class TestLiveThrottle final : public QObject
{
    Q_OBJECT

    struct Wire
    {
        QStringList sent;
        std::vector<LiveThrottle::Clock::time_point> sentAt;
        microseconds backlog{0};
        int settled = 0;
        LiveThrottle throttle{{[this] { return backlog; },
                               [this](const QList<std::pair<int, int>> &pulses) {
                                   sentAt.push_back(LiveThrottle::Clock::now());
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

    // The delay counts from the window's moment of the change, not from when the move
    // reached the link's thread; two moves still leave at least a tick apart.
    void theDelayCountsFromTheChange()
    {
        Wire w;
        auto *timer = w.throttle.findChild<QTimer *>();
        QVERIFY(timer);
        const auto longAgo = LiveThrottle::Clock::now() - milliseconds(25);
        w.throttle.move(1, 1000, longAgo);
        QCOMPARE(timer->remainingTime(), 0); // due already
        QTRY_COMPARE(w.sent, QStringList{"1:1000"});

        w.throttle.move(1, 1100, longAgo); // changed before the last move left
        QTRY_COMPARE(w.sent.size(), 2);
        QVERIFY(w.sentAt[1] - w.sentAt[0] >= LiveThrottle::kTick);

        QTRY_VERIFY(LiveThrottle::Clock::now() - w.sentAt.back() > LiveThrottle::kTick);
        w.throttle.move(1, 1200, LiveThrottle::Clock::now() - milliseconds(4));
        QVERIFY(timer->remainingTime() <= 6);
        QTRY_COMPARE(w.sent.size(), 3);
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
