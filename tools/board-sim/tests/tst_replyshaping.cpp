/*
 * Checks how replies are split, delayed, led by junk, held back or halved, without a process or a
 * port. The splitter, the junk generator and the exchange fault are called directly and their
 * results compared. The scheduler runs inside a fixture that records each write with its time;
 * what it sends later arrives while the QTRY macros spin the event loop. Junk repeats for the same
 * seed, so a test can build the expected bytes with a second generator and compare the whole
 * stream.
 */
#include "exchangefault.h"
#include "junkgenerator.h"
#include "replychunker.h"
#include "replyscheduler.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// 24 bytes with the line end; the piece counts and the half reply below are worked out from this
// size.
const QByteArray kReply("#Veri+UART+OK+V1170316\r\n");

// Looks for the characters that replies such as kReply are made of. Plain text without them cannot
// be taken for the start of a reply.
bool hasUpperOrMarker(const QByteArray &bytes)
{
    for (char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || c == '#' || c == '+')
            return true;
    }
    return false;
}

// What a scheduler wrote, and when (ms since the fixture started).
struct Capture {
    // The callback holds `this`, so a Capture has to stay where it was built. The scheduler is
    // declared last: the lists and the clock exist before it and outlive it.
    explicit Capture(const FaultOptions &faults)
        : scheduler(faults, [this](const QByteArray &b) {
            pieces << b;
            times << clock.elapsed();
        })
    {
        clock.start();
    }
    QByteArray all() const { return pieces.join(); }
    QElapsedTimer clock;
    QByteArrayList pieces;
    QList<qint64> times;
    ReplyScheduler scheduler;
};

} // namespace

class TestReplyShaping : public QObject
{
    Q_OBJECT

private slots:
    void chunkPlan_data();
    void chunkPlan();
    void garbageIsReproducibleJunk();
    void floodHasNoLineEnds();
    void scheduledPiecesKeepOrder_data();
    void scheduledPiecesKeepOrder();
    void silenceSendsNothingButFlood();
    void cutReplyLeavesHalf();
    void exchangeFaultLastsOneExchange_data();
    void exchangeFaultLastsOneExchange();
};

void TestReplyShaping::chunkPlan_data()
{
    QTest::addColumn<int>("maxPiece");
    QTest::addColumn<int>("pieces");
    QTest::newRow("whole") << 0 << 1;
    QTest::newRow("one byte") << 1 << int(kReply.size());
    // Division rounded up: (24 + 4) / 5 = 5, which is four pieces of 5 bytes and one of 4. The
    // exact row, 24 / 12, must not add an empty third piece.
    QTest::newRow("uneven") << 5 << int((kReply.size() + 4) / 5);
    QTest::newRow("exact") << int(kReply.size() / 2) << 2;
    QTest::newRow("larger than reply") << 1000 << 1;
}

void TestReplyShaping::chunkPlan()
{
    QFETCH(int, maxPiece);
    QFETCH(int, pieces);
    const QByteArrayList plan = ReplyChunker::split(kReply, maxPiece);
    QCOMPARE(plan.size(), pieces);
    // Joining the pieces must give the reply back, so nothing is lost, doubled or reordered at a
    // cut.
    QCOMPARE(plan.join(), kReply);
    for (const QByteArray &piece : plan) {
        QVERIFY(!piece.isEmpty());
        if (maxPiece > 0)
            QVERIFY(piece.size() <= maxPiece);
    }
}

void TestReplyShaping::garbageIsReproducibleJunk()
{
    // a and b share a seed and must agree burst by burst; c has another seed and must differ
    // somewhere over the 50 bursts.
    JunkGenerator a(42), b(42), c(43);
    QByteArrayList fromA, fromC;
    for (int i = 0; i < 50; ++i) {
        const QByteArray burst = a.garbageBurst();
        QCOMPARE(burst, b.garbageBurst());
        fromA << burst;
        fromC << c.garbageBurst();

        QVERIFY(burst.contains('\0'));
        QVERIFY(std::any_of(burst.begin(), burst.end(), [](char ch) { return uchar(ch) >= 0x80; }));
        QVERIFY(!burst.contains('\r') && !burst.contains('\n'));
        // Ends in a partial line of plain text, and forms no reply marker.
        QVERIFY(uchar(burst.back()) >= 0x20 && uchar(burst.back()) < 0x7F);
        // The check above made sure there is a NUL, so this takes the text after the last one.
        // That tail sits directly before the next reply on the wire.
        const QByteArray text = burst.sliced(burst.lastIndexOf('\0') + 1);
        QVERIFY(!hasUpperOrMarker(text));
    }
    QVERIFY(fromA != fromC);
}

void TestReplyShaping::floodHasNoLineEnds()
{
    JunkGenerator junk(7);
    const QByteArray flood = junk.floodBytes(20000, true);
    QCOMPARE(flood.size(), 20000);
    QVERIFY(!flood.contains('\r') && !flood.contains('\n'));
    QVERIFY(uchar(flood.back()) < 0x80); // no GBK lead byte left dangling
    // A fresh generator with the same seed gives the same flood, so a failing run can be repeated.
    QCOMPARE(JunkGenerator(7).floodBytes(20000, true), flood);
}

void TestReplyShaping::scheduledPiecesKeepOrder_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<bool>("garbage");
    QTest::newRow("plain") << 0 << 0 << false;
    QTest::newRow("chunked") << 4 << 0 << false;
    QTest::newRow("latency") << 0 << 60 << false;
    QTest::newRow("all faults") << 3 << 40 << true;
}

void TestReplyShaping::scheduledPiecesKeepOrder()
{
    QFETCH(int, chunk);
    QFETCH(int, latencyMs);
    QFETCH(bool, garbage);
    FaultOptions faults;
    faults.chunkSize = chunk;
    faults.latency = std::chrono::milliseconds(latencyMs);
    faults.garbage = garbage;
    faults.seed = 9;
    Capture cap(faults);

    const QByteArray second("Down+OK+12\r\n");
    // Both replies are queued before the event loop runs, so the second has to wait for the first
    // and its junk.
    cap.scheduler.sendReply(kReply);
    cap.scheduler.sendReply(second);
    QTRY_VERIFY(cap.all().endsWith(second));
    QVERIFY(cap.scheduler.isIdle());

    const QByteArray all = cap.all();
    if (garbage) {
        JunkGenerator junk(9);
        // Drawn in its own statement because the order in which operands of + are evaluated is not
        // fixed. The scheduler draws one burst before each reply, so the two must be taken in that
        // order.
        const QByteArray firstBurst = junk.garbageBurst();
        QCOMPARE(all, firstBurst + kReply + junk.garbageBurst() + second);
    } else {
        QCOMPARE(all, kReply + second);
    }
    for (int i = 0; i < cap.pieces.size(); ++i) {
        if (chunk > 0)
            QVERIFY(cap.pieces[i].size() <= chunk);
        // Without chunking both replies may go out in the same millisecond, so the gap is checked
        // for chunked rows alone.
        if (chunk > 0 && i > 0)
            QVERIFY2(cap.times[i] >= cap.times[i - 1] + 1, "pieces go out at least 1 ms apart");
    }
    // The clock started before sendReply, so a recorded time can only be longer than the real
    // delay.
    QVERIFY(cap.times.first() >= latencyMs);
}

void TestReplyShaping::silenceSendsNothingButFlood()
{
    FaultOptions faults;
    faults.silence = true;
    faults.floodBytes = 1000;
    Capture cap(faults);
    cap.scheduler.sendReply(kReply);
    // Silence holds back replies but not the flood, so exactly these 1000 bytes are expected.
    cap.scheduler.sendFlood(faults.floodBytes);
    QTRY_VERIFY(cap.scheduler.isIdle());
    QCOMPARE(cap.all().size(), 1000);
    QVERIFY(cap.pieces.size() > 1); // paced, not one blocking write
    QVERIFY(!cap.all().contains(kReply));
}

void TestReplyShaping::cutReplyLeavesHalf()
{
    FaultOptions faults;
    faults.cutReply = true;
    Capture cap(faults);
    cap.scheduler.sendReply(kReply);
    cap.scheduler.sendReply("Down+OK+12\r\n");
    // Compared without running the event loop: with no latency and no chunks the write happens
    // inside sendReply. The first 12 of 24 bytes are "#Veri+UART+O", and the second reply adds
    // nothing after the cut.
    QCOMPARE(cap.all(), kReply.first(kReply.size() / 2));
    // The shape is reset with the faults: the next exchange is whole.
    cap.scheduler.setFaults({});
    cap.scheduler.sendReply(kReply);
    QCOMPARE(cap.all(), kReply.first(kReply.size() / 2) + kReply);
}

void TestReplyShaping::exchangeFaultLastsOneExchange_data()
{
    QTest::addColumn<QByteArray>("trigger");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QString>("changes"); // per line: - none, S started, E ended
    const QByteArrayList lines{"#Veri+202501021705", "#FList#Flist", "#FList#Flist", "#FRead-1.txt",
                               "#FList#Flist"};
    // The second "#FList" line matches the trigger again but reports the end, not a new start: an
    // aimed fault strikes once. The next matching line stays clean too.
    QTest::newRow("aimed") << QByteArray("#FList") << lines << QStringLiteral("-SE--");
    QTest::newRow("prefix of a later line") << QByteArray("#FRead") << lines << QStringLiteral("---SE");
    QTest::newRow("never met") << QByteArray("#Format") << lines << QStringLiteral("-----");
    // Without a trigger each line starts the fault anew and no end is reported.
    QTest::newRow("every exchange") << QByteArray() << lines << QStringLiteral("SSSSS");
}

void TestReplyShaping::exchangeFaultLastsOneExchange()
{
    QFETCH(QByteArray, trigger);
    QFETCH(QByteArrayList, lines);
    QFETCH(QString, changes);
    ExchangeFault fault(ExchangeFault::Kind::Silence, trigger);
    QString seen;
    // One letter per line, so a mismatch shows at which line the fault changed.
    for (const QByteArray &line : lines) {
        switch (fault.onLine(line)) {
        case ExchangeFault::Change::None:
            seen += u'-';
            break;
        case ExchangeFault::Change::Started:
            seen += u'S';
            break;
        case ExchangeFault::Change::Ended:
            seen += u'E';
            break;
        }
    }
    QCOMPARE(seen, changes);
}

// Sets up a QCoreApplication, which gives the scheduler its event loop without needing a display.
QTEST_GUILESS_MAIN(TestReplyShaping)
#include "tst_replyshaping.moc"
