/*
 * Feeds byte chunks to a BoardSession through receive(), as a serial link would, and checks what
 * its signals report. A line ends at CR LF wherever the chunks are cut; lineReceived then reports
 * it, and replyReady carries the answer if the command has one. A command may also switch the
 * session to raw bytes or to row capture, and the later tests check the way back to line mode.
 * Each test builds a fresh board and session. The signals arrive during receive(), so results are
 * compared right after it; the delayed end of an erase is the exception and needs the event loop.
 */
#include "boardsession.h"
#include "identityhandler.h"
#include "simboard.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// 20 bytes: six for "#Veri+", twelve digits, then CR LF. The split tests compute their cuts from
// this size, and chopped(2) gives the line as lineReceived reports it.
const QByteArray kQuery("#Veri+202501021705\r\n");
const QByteArray kPlainReply("#Veri+PWM32+OK+V1170316\r\n");

// A session on its own board, with every reply and line collected.
struct Fixture {
    // The slots below capture this, so a Fixture has to stay where it was built; a copy's lists
    // would not be filled.
    explicit Fixture(BoardModel model = BoardModel::Plain, const QByteArray &firmware = "V1170316")
        : board(model, firmware)
        , session(board)
    {
        QObject::connect(&session, &BoardSession::replyReady, [this](const QByteArray &b) { replies << b; });
        QObject::connect(&session, &BoardSession::lineReceived, [this](const QByteArray &l) { lines << l; });
    }
    // Has to stay declared before session: members are built in declaration order and destroyed in
    // reverse, and session is constructed from this board.
    SimBoard board;
    BoardSession session;
    QByteArrayList replies;
    QByteArrayList lines;
};

} // namespace

class TestBoardSession : public QObject
{
    Q_OBJECT

private slots:
    void identityReply_data();
    void identityReply();
    void querySplitOverChunks_data();
    void querySplitOverChunks();
    void commandsInOneChunk();
    void unansweredLinesAreRecorded_data();
    void unansweredLinesAreRecorded();
    void overlongLineIsDiscarded();
    void handlerTakesRawBytes();
    void closeStopsAfterCurrentLine();
    void restartForgetsTheExchange();
};

void TestBoardSession::identityReply_data()
{
    QTest::addColumn<BoardModel>("model");
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << BoardModel::Plain << QByteArray("V1170316") << kPlainReply;
    QTest::newRow("uart") << BoardModel::Uart << QByteArray("V1170316")
                          << QByteArray("#Veri+UART+OK+V1170316\r\n");
    QTest::newRow("2216") << BoardModel::M2216 << QByteArray("V1170316")
                          << QByteArray("#Veri+2216+OK+V1170316\r\n");
    QTest::newRow("uart2216") << BoardModel::Uart2216 << QByteArray("V1160101")
                              << QByteArray("#Veri+UART2216+OK+V1160101\r\n");
    QTest::newRow("short firmware") << BoardModel::Uart << QByteArray("V1")
                                    << QByteArray("#Veri+UART+OK+V1\r\n");
}

void TestBoardSession::identityReply()
{
    QFETCH(BoardModel, model);
    QFETCH(QByteArray, firmware);
    QFETCH(QByteArray, expected);
    Fixture f(model, firmware);
    // The whole query arrives as one chunk, so exactly one reply and one line are expected, the
    // line without its CR LF.
    f.session.receive(kQuery);
    QCOMPARE(f.replies, QByteArrayList{expected});
    QCOMPARE(f.lines, QByteArrayList{kQuery.chopped(2)});
    if (model == BoardModel::Plain) {
        // The host tells the board kinds apart by these words alone.
        QVERIFY(!expected.contains("UART"));
        QVERIFY(!expected.contains("2216"));
    }
}

void TestBoardSession::querySplitOverChunks_data()
{
    // Offsets into kQuery at which a chunk ends; the end of the query itself is added by the test.
    QTest::addColumn<QList<int>>("cuts");
    // Chunks of 19 bytes and 1 byte: the CR has to be remembered until the LF arrives alone.
    QTest::newRow("between CR and LF") << QList<int>{int(kQuery.size()) - 1};
    // Gives "#Ve", "ri+2025" and "01021705\r\n".
    QTest::newRow("three pieces") << QList<int>{3, 10};
    QList<int> everyByte;
    // Starts at 1, since a cut at 0 would give an empty chunk. Cuts 1 to 19 plus the final 20 make
    // twenty chunks of one byte.
    for (int i = 1; i < kQuery.size(); ++i)
        everyByte << i;
    QTest::newRow("byte by byte") << everyByte;
}

void TestBoardSession::querySplitOverChunks()
{
    QFETCH(QList<int>, cuts);
    Fixture f;
    int from = 0;
    // Without this last cut the tail of the query would not be sent and no reply could come.
    cuts << kQuery.size();
    for (int cut : cuts) {
        f.session.receive(kQuery.sliced(from, cut - from));
        // Nothing may be answered before the final LF, not even when all the digits or the CR are
        // in.
        if (cut < kQuery.size())
            QVERIFY(f.replies.isEmpty());
        from = cut;
    }
    QCOMPARE(f.replies, QByteArrayList{kPlainReply});
}

void TestBoardSession::commandsInOneChunk()
{
    Fixture f;
    // Two queries with an unknown command between them, then the first ten bytes of a third query.
    // The unfinished tail appears in neither list yet.
    f.session.receive(kQuery + "#Bogus\r\n" + kQuery + "#Veri+2025");
    QCOMPARE(f.replies, (QByteArrayList{kPlainReply, kPlainReply}));
    QCOMPARE(f.lines, (QByteArrayList{"#Veri+202501021705", "#Bogus", "#Veri+202501021705"}));
    // Joins the ten bytes kept from the previous chunk, which completes the third query.
    f.session.receive("01021705\r\n");
    QCOMPARE(f.replies.size(), 3);
}

void TestBoardSession::unansweredLinesAreRecorded_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("unknown command") << QByteArray("#Bogus");
    QTest::newRow("no hash") << QByteArray("hello");
    QTest::newRow("empty line") << QByteArray();
    // Eleven digits here and thirteen in the next row; the query takes exactly twelve.
    QTest::newRow("query too short") << QByteArray("#Veri+20250102170");
    QTest::newRow("query too long") << QByteArray("#Veri+2025010217050");
    // The digits are read as year, month, day, hour and minute, so this one asks for month 45.
    QTest::newRow("minutes as month") << QByteArray("#Veri+202545021705");
    QTest::newRow("hour 24") << QByteArray("#Veri+202501022405");
    // The fifth character of the date is a capital O, not a zero.
    QTest::newRow("letters") << QByteArray("#Veri+2025O1021705");
    QTest::newRow("wrong case") << QByteArray("#VERI+202501021705");
    // A lone LF does not end a line, so both parts are recorded as one line with the LF inside.
    QTest::newRow("LF only ends") << QByteArray("#Veri+202501021705\n#STOP");
    // The explicit length is needed because the literal holds a NUL, at which the plain
    // constructor would stop.
    QTest::newRow("binary") << QByteArray("#\x00\xff\x80", 4);
    // Obeyed without a reply.
    QTest::newRow("unlock all") << QByteArray("#255PULK");
    QTest::newRow("unlock one") << QByteArray("#12PULK");
    QTest::newRow("set id") << QByteArray("#255PID007");
    QTest::newRow("stop servos") << QByteArray("#STOP");
    QTest::newRow("mp3") << QByteArray("#MP3=0001");
    QTest::newRow("mp3 pause") << QByteArray("#MP3-Pause");
    QTest::newRow("delay") << QByteArray("#Delay=500");
    QTest::newRow("store reference") << QByteArray("#CK#1P1600#2P1400T1000");
    QTest::newRow("move") << QByteArray("#1P1500#2P1600T1000");
    // Differs from the servo command "#STOP" above by case alone.
    QTest::newRow("end of download without one") << QByteArray("#Stop");
    QTest::newRow("read channel 0") << QByteArray("#0PRAD");
    QTest::newRow("read channel 33") << QByteArray("#33PRAD");
    QTest::newRow("servo mode") << QByteArray("#255PMOD2");
    QTest::newRow("factory reset") << QByteArray("#255PCLE");
    QTest::newRow("USB to UART") << QByteArray("#USB2U3");
    QTest::newRow("sensor stop") << QByteArray("#NMPU6050");
    QTest::newRow("rate not offered") << QByteArray("#Baud1=4800");
}

void TestBoardSession::unansweredLinesAreRecorded()
{
    QFETCH(QByteArray, line);
    Fixture f;
    f.session.receive(line + "\r\n");
    QVERIFY(f.replies.isEmpty());
    QCOMPARE(f.lines, QByteArrayList{line});
}

void TestBoardSession::overlongLineIsDiscarded()
{
    Fixture f;
    // Over the limit already in the first chunk, so the second one arrives while the line is being
    // discarded.
    const QByteArray junk(BoardSession::kMaxLineLength + 100, 'x');
    f.session.receive(junk);
    f.session.receive(junk + "\r"); // the CR at a chunk's end must still pair with the next LF
    f.session.receive("\n" + kQuery);
    QCOMPARE(f.lines, QByteArrayList{kQuery.chopped(2)});
    QCOMPARE(f.replies, QByteArrayList{kPlainReply});
}

void TestBoardSession::handlerTakesRawBytes()
{
    // The shape of a download: a command line, then a given number of raw bytes with no
    // line ends, then line mode again, all possibly in one chunk.
    Fixture f;
    QByteArray raw;
    // The handler runs when the "#Raw-" line is complete and switches the session over before the
    // rest of the same chunk is looked at.
    f.board.commands().addPrefix("#Raw-", [&raw](const QByteArray &, BoardSession &session) {
        // Shared, because the count has to outlive this handler: the raw callback runs once for
        // each chunk and goes on counting down.
        auto remaining = std::make_shared<qsizetype>(6);
        session.beginRaw([&raw, &session, remaining](QByteArrayView bytes) {
            // Takes no more than is still due and returns that number, so the session can treat
            // the rest as lines. The first chunk leaves "AB\r\n", which takes 4 of 6; the second
            // gives 2 and leaves the whole query over.
            const qsizetype take = qMin(*remaining, bytes.size());
            raw.append(bytes.first(take));
            *remaining -= take;
            if (*remaining == 0)
                session.endRaw();
            return take;
        });
    });
    f.session.receive("#Raw-a-6\r\nAB\r\n");
    QVERIFY(f.session.inRawMode());
    f.session.receive(QByteArray("\0D", 2) + kQuery);
    QCOMPARE(raw, QByteArray("AB\r\n\0D", 6));
    QVERIFY(!f.session.inRawMode());
    QCOMPARE(f.lines, (QByteArrayList{"#Raw-a-6", kQuery.chopped(2)}));
    QCOMPARE(f.replies, QByteArrayList{kPlainReply});
}

void TestBoardSession::closeStopsAfterCurrentLine()
{
    Fixture f;
    // close() thus runs while the session is still delivering the first line. That line is still
    // answered, but the second query in the chunk and the later one are dropped.
    QObject::connect(&f.session, &BoardSession::lineReceived, &f.session, &BoardSession::close);
    f.session.receive(kQuery + kQuery);
    QCOMPARE(f.replies, QByteArrayList{kPlainReply});
    f.session.receive(kQuery);
    QCOMPARE(f.lines.size(), 1);
}

// A brown-out: the row capture of a download and a pending erase end with it, the line
// that met it and the rest of its chunk are lost, the next command is answered as usual.
void TestBoardSession::restartForgetsTheExchange()
{
    BoardOptions options;
    // Long enough for the erase to be still pending when "#Reset" arrives.
    options.formatTime = std::chrono::milliseconds(30);
    SimBoard board(BoardModel::Plain, "V1170316", options);
    BoardSession session(board);
    QByteArrayList replies;
    QObject::connect(&session, &BoardSession::replyReady, [&](const QByteArray &b) { replies << b; });
    // restart() is called from within receive(), so the session has to cope with losing its state
    // in the middle of a chunk.
    QObject::connect(&session, &BoardSession::lineReceived, [&](const QByteArray &l) {
        if (l == "#Reset")
            session.restart();
    });

    // The erase reports its start at once and its end later; "A" is the answer to "#Down", which
    // opens the row capture.
    session.receive("#Format\r\n#Down\r\n");
    QCOMPARE(replies, (QByteArrayList{"Format+Start\r\n", "A"}));
    QVERIFY(session.inLineCapture());
    session.receive("#Reset\r\n" + kQuery);
    QVERIFY(!session.inLineCapture());
    QCOMPARE(replies.size(), 2);
    // In capture this would be stored as a row. As a command it moves servo 1 without a reply, so
    // the third reply belongs to the query.
    session.receive("#1P1200T100\r\n" + kQuery); // a command again, not a row
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies.last(), kPlainReply);
    QCOMPARE(board.servos().pulse(1), 1200);
    // A new erase: its "Format+OK" is due after the forgotten one, which must not come.
    session.receive("#Format\r\n");
    // Runs the event loop until the reply arrives, which the erase timer needs.
    QTRY_COMPARE(replies.last(), QByteArray("Format+OK\r\n"));
    QCOMPARE(replies.count("Format+OK\r\n"), 1);
}

QTEST_GUILESS_MAIN(TestBoardSession)
#include "tst_boardsession.moc"
