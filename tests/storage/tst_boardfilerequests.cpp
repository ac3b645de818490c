// The bounded waits of the board-file requests: what ends each, and what each says.
#include "storage/boardfilerequests.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

ReplyWaits shortWaits()
{
    ReplyWaits w;
    w.fileList = 100ms;
    w.confirmation = 100ms;
    w.eraseDone = 150ms;
    return w;
}

struct Fixture
{
    ReceiveState state;
    BoardFileRequests requests{state, [] { return shortWaits(); }};
    QSignalSpy listMissing{&requests, &BoardFileRequests::listMissing};
    QSignalSpy noReply{&requests, &BoardFileRequests::noReply};
    QSignalSpy eraseUnfinished{&requests, &BoardFileRequests::eraseUnfinished};
    // A wait far longer than every other: when it ends, the others have had their time.
    ReplyWatchdog clock;
    QSignalSpy clockSpy{&clock, &ReplyWatchdog::expired};

    bool waitOut()
    {
        clock.arm(600ms);
        return QTest::qWaitFor([this] { return !clockSpy.isEmpty(); }, 5000);
    }
    int said() const { return int(listMissing.size() + noReply.size() + eraseUnfinished.size()); }
};

} // namespace

class TestBoardFileRequests final : public QObject
{
    Q_OBJECT

private slots:
    void listCutShortIsDroppedAndSaid()
    {
        Fixture f;
        f.state.readfilelist = true;
        f.requests.listRequested();
        // The cut list waits aside for its line end; the next request must not inherit it.
        f.state.filelistline = QStringLiteral("{\"FileList\":[{\"name\":\"1.t");
        f.state.usbrxdata = QStringLiteral("AG");
        QTRY_COMPARE_WITH_TIMEOUT(f.listMissing.size(), 1, 5000);
        QVERIFY(!f.state.readfilelist);
        QVERIFY(f.state.usbrxdata.isEmpty());
        QVERIFY(f.state.filelistline.isEmpty());
        QCOMPARE(f.said(), 1);
    }

    // Data keeps the list wait alive: a long list at a slow pace is no silence.
    void slowListIsNotCutOff()
    {
        Fixture f;
        f.state.readfilelist = true;
        f.requests.listRequested();
        QTimer feed;
        connect(&feed, &QTimer::timeout, &f.requests, [&f] {
            for (ReplyWatchdog *w : f.requests.watchdogs())
                w->dataArrived();
        });
        feed.start(30ms);
        QVERIFY(f.waitOut());
        QCOMPARE(f.said(), 0);
        feed.stop();
        f.state.readfilelist = false; // the list came whole
        QVERIFY(f.waitOut());
        QCOMPARE(f.said(), 0);
    }

    void answeredRequestsSayNothing()
    {
        Fixture f;
        f.requests.confirmationAwaited();
        f.requests.confirmed();
        f.requests.confirmationAwaited();
        f.requests.eraseStarted();
        f.requests.eraseDone();
        QVERIFY(f.waitOut());
        QCOMPARE(f.said(), 0);
    }

    void silentBoardIsReported_data()
    {
        QTest::addColumn<bool>("eraseStarted");
        QTest::newRow("no confirmation") << false;
        QTest::newRow("erase never ends") << true;
    }
    void silentBoardIsReported()
    {
        QFETCH(bool, eraseStarted);
        Fixture f;
        f.requests.confirmationAwaited();
        if (eraseStarted)
            f.requests.eraseStarted();
        QVERIFY(f.waitOut());
        QCOMPARE(f.noReply.size(), eraseStarted ? 0 : 1);
        QCOMPARE(f.eraseUnfinished.size(), eraseStarted ? 1 : 0);
    }

    // The link's own message says it: no second one.
    void lostLinkSaysNothing()
    {
        Fixture f;
        f.state.readfilelist = true;
        f.requests.listRequested();
        f.requests.confirmationAwaited();
        for (ReplyWatchdog *w : f.requests.watchdogs())
            w->linkLost();
        QVERIFY(f.waitOut());
        QCOMPARE(f.said(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBoardFileRequests)
#include "tst_boardfilerequests.moc"
