// The bounded wait for a reply: when it ends, and when it must not.
#include "link/replywatchdog.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Cause = ReplyWatchdog::Cause;

Q_DECLARE_METATYPE(ReplyWatchdog::Restart)

class TestReplyWatchdog final : public QObject
{
    Q_OBJECT

private slots:
    // Data arriving keeps a wait that restarts on data alive, and no other; the
    // watchdog with the longer wait is the clock that says the shorter one is over.
    void dataKeepsOnlyAnOnDataWaitAlive_data()
    {
        QTest::addColumn<ReplyWatchdog::Restart>("restart");
        QTest::addColumn<bool>("expiresFirst");
        QTest::newRow("deadline") << ReplyWatchdog::Restart::Never << true;
        QTest::newRow("restarts on data") << ReplyWatchdog::Restart::OnData << false;
    }
    void dataKeepsOnlyAnOnDataWaitAlive()
    {
        QFETCH(ReplyWatchdog::Restart, restart);
        QFETCH(bool, expiresFirst);
        ReplyWatchdog watched;
        ReplyWatchdog clock;
        QSignalSpy watchedSpy(&watched, &ReplyWatchdog::expired);
        QSignalSpy clockSpy(&clock, &ReplyWatchdog::expired);
        watched.arm(300ms, restart);
        clock.arm(600ms);
        // Data every 50 ms until the clock runs out.
        QTimer feed;
        connect(&feed, &QTimer::timeout, &watched, &ReplyWatchdog::dataArrived);
        feed.start(50ms);
        QTRY_COMPARE_WITH_TIMEOUT(clockSpy.size(), 1, 5000);
        QCOMPARE(watchedSpy.size(), expiresFirst ? 1 : 0);
        QCOMPARE(watched.armed(), !expiresFirst);
        if (expiresFirst)
            QCOMPARE(watchedSpy.at(0).at(0).value<Cause>(), Cause::Silence);
        feed.stop();
        QTRY_COMPARE_WITH_TIMEOUT(watchedSpy.size(), 1, 5000); // silence ends it in the end
    }

    void disarmedOrIdleNeverExpires()
    {
        ReplyWatchdog answered;
        ReplyWatchdog idle;
        ReplyWatchdog clock;
        QSignalSpy answeredSpy(&answered, &ReplyWatchdog::expired);
        QSignalSpy idleSpy(&idle, &ReplyWatchdog::expired);
        QSignalSpy clockSpy(&clock, &ReplyWatchdog::expired);
        answered.arm(50ms);
        clock.arm(200ms);
        answered.disarm();
        idle.linkLost(); // nothing was awaited
        QTRY_COMPARE_WITH_TIMEOUT(clockSpy.size(), 1, 5000);
        QCOMPARE(answeredSpy.size(), 0);
        QCOMPARE(idleSpy.size(), 0);
    }

    void lostLinkEndsTheWaitAtOnce()
    {
        ReplyWatchdog w;
        QSignalSpy spy(&w, &ReplyWatchdog::expired);
        w.arm(1h);
        w.linkLost();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<Cause>(), Cause::LinkLost);
        QVERIFY(!w.armed());
        w.linkLost();
        QCOMPARE(spy.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReplyWatchdog)
#include "tst_replywatchdog.moc"
