// The board's commands, driven through a BoardSession as a link would: servo read-back, the
// reference pose, the file manager, both downloads, the board's settings and its sensor.
// Files live in memory here; tst_boardstorage covers the storage folder.
#include "batchdownload.h"
#include "boardconf.h"
#include "boardsession.h"
#include "keyevents.h"
#include "listdownload.h"
#include "mpuhandlers.h"
#include "simboard.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A session on its own board, with every reply and note collected.
struct Fixture {
    // Connections are made in the body, after board and session exist, so a signal sent while the
    // session is being built is not collected. The lambdas hold this, so a Fixture has to stay
    // where it was built and is not to be moved or copied.
    explicit Fixture(const BoardOptions &options = {}, BoardModel model = BoardModel::Uart)
        : board(model, "V1170316", options)
        , session(board)
    {
        QObject::connect(&session, &BoardSession::replyReady, [this](const QByteArray &b) { replies << b; });
        QObject::connect(&session, &BoardSession::noted, [this](const QByteArray &n) { notes << n; });
    }

    // Sends each line with CR LF and returns the replies it brought.
    QByteArrayList send(const QByteArrayList &lines)
    {
        // Only replies are cleared here; notes keep growing for the life of the fixture, so a test
        // that counts notes counts them from its start.
        replies.clear();
        for (const QByteArray &line : lines)
            session.receive(line + "\r\n");
        // This is a copy of what came back while receive() ran. A reply sent later by a timer
        // lands in the replies member, which is why the timed tests poll f.replies instead of this
        // result.
        return replies;
    }
    QByteArrayList send(const QByteArray &line) { return send(QByteArrayList{line}); }

    void put(const QByteArray &name, const QByteArray &content)
    {
        // QVERIFY2 inside a helper marks the running test as failed but returns from put() alone,
        // so the caller still runs its next line.
        QString error;
        QVERIFY2(board.storage().write(name, content, &error), qPrintable(error));
    }

    // Names come in the storage's own order, which the tests compare directly: a change of sorting
    // there shows up here.
    QByteArrayList names() const
    {
        QByteArrayList list;
        for (const BoardStorage::FileInfo &file : board.storage().files())
            list << file.name;
        return list;
    }

    // What the host makes of "#FRead-conf": its snapshot rules (quotes and "{" dropped, "}"
    // and "," end a line, ":" becomes "="), read as key=value lines.
    QMap<QByteArray, QByteArray> snapshot()
    {
        // This goes through send(), so it also clears the replies collected so far.
        const QByteArrayList reply = send("#FRead-conf");
        QMap<QByteArray, QByteArray> values;
        // Anything but one reply gives an empty map, so callers have to check the size before they
        // compare two snapshots: two empty ones would be equal.
        if (reply.size() != 1)
            return values;
        QByteArray text = reply[0];
        // For example, "Usart1_BaudRate":"9600", turns into Usart1_BaudRate=9600 on a line of its
        // own.
        text.replace('"', "").replace('{', "").replace('}', "\r\n").replace(':', "=").replace(',', "\r\n");
        for (const QByteArray &line : text.split('\n')) {
            // The split is at the first "=", so a ":" inside a value, by now a "=" too, stays in
            // the value. Lines without a key, such as "#Start", are skipped, and trimmed() takes
            // off the CR that split('\n') leaves.
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values.insert(line.first(equals), line.sliced(equals + 1).trimmed());
        }
        return values;
    }

    // Members are built in this order and destroyed in reverse, so the board has to stand before
    // the session that is constructed on it.
    SimBoard board;
    BoardSession session;
    QByteArrayList replies;
    QByteArrayList notes;
};

// "#PS2#1K" c1 "#2K" c2 … "#12K" c12 (or "#Nrf…").
QByteArray keyMapLine(const QByteArray &prefix, const QByteArrayList &commands)
{
    // Keys count from 1 while the list counts from 0. An empty command still writes its marker, as
    // in "#1Ka#2K#3Kb", so later keys keep their numbers.
    QByteArray line = prefix;
    for (qsizetype k = 0; k < commands.size(); ++k)
        line += '#' + QByteArray::number(k + 1) + 'K' + commands[k];
    return line;
}

// "#1P<p1>#2P<p2>…#32P<p32>" with every channel at 1500 except those given.
QByteArray allChannels(const QMap<int, int> &except = {})
{
    // Channels missing from the map fall back to 1500: {{2, 1600}} gives "#1P1500#2P1600#3P1500"
    // and so on up to 32. A key outside 1 to 32 has no effect.
    QByteArray text;
    for (int channel = 1; channel <= 32; ++channel)
        text += "#" + QByteArray::number(channel) + "P" + QByteArray::number(except.value(channel, 1500));
    return text;
}

// 3000 bytes that hold every byte value, line ends and command lines among them.
QByteArray batchContent()
{
    // The counting bytes fill 2900 places, which is eleven full runs of 0 to 255 and a part of a
    // twelfth. The command lines add 21 bytes, and 40 CR LF pairs bring it to 3001; first(3000)
    // then cuts the last LF, so the content ends in a lone CR.
    QByteArray data;
    for (int i = 0; data.size() < 2900; ++i)
        data.append(static_cast<char>(i % 256));
    data += "\r\n#Stop\r\n#Format\r\nA\r\n";
    while (data.size() < 3000)
        data.append('\r').append('\n');
    return data.first(3000);
}

} // namespace

// Drives the simulated board by feeding bytes to a session and comparing the replies, notes,
// stored files and servo pulses that result. Qt Test runs each private slot, and a slot with a
// _data partner once per row of that table. Each test that needs a board builds a local Fixture,
// so no state passes from one test or row to the next. Immediate answers are read from send();
// answers that depend on timers need the event loop, so those tests wait with the QTRY macros.
class TestBoardCommands : public QObject
{
    Q_OBJECT

private slots:
    void referenceRoundTrip();
    void pulseReadBack_data();
    void pulseReadBack();
    void listDownload();
    void listDownloadCount_data();
    void listDownloadCount();
    void fileList_data();
    void fileList();
    void readBlock_data();
    void readBlock();
    void renameDeleteFormat();
    void refusedFileCommands_data();
    void refusedFileCommands();
    void runAndOffline();
    void batchDownload_data();
    void batchDownload();
    void batchDownloadSizes_data();
    void batchDownloadSizes();
    void transferGivenUp_data();
    void transferGivenUp();
    void settingsChanges_data();
    void settingsChanges();
    void keyMaps_data();
    void keyMaps();
    void refusedSettings_data();
    void refusedSettings();
    void commandsWithoutReply_data();
    void commandsWithoutReply();
    void sensorStream();
    void sensorReadingsMove();
    void sensorSetUp_data();
    void sensorSetUp();
    void keyEvents_data();
    void keyEvents();
};

void TestBoardCommands::referenceRoundTrip()
{
    Fixture f;
    QCOMPARE(f.send("#ReCK"), QByteArrayList{"#CK" + allChannels() + "\r\n"});

    // Storing merges per channel; out-of-range groups are skipped, the rest still count.
    QVERIFY(f.send("#CK#1P1600#2P1400T1000").isEmpty());
    // Only "#2P1700" counts: 40 is no channel, 3000 is above the range and "+20" carries a sign.
    // Channel 2 goes from 1400 to 1700 while channel 1, not named here, keeps the 1600 stored
    // before.
    QVERIFY(f.send("#CK#2P1700#40P900#5P3000#7P+20T1000").isEmpty());
    QCOMPARE(f.send("#ReCK"), QByteArrayList{"#CK" + allChannels({{1, 1600}, {2, 1700}}) + "\r\n"});
    // "#CK" is a move too.
    QCOMPARE(f.send("#255PRAD"), QByteArrayList{"PWMR" + allChannels({{1, 1600}, {2, 1700}}) + "\r\n"});

    // A plain move does not touch the reference.
    f.send("#1P900T100");
    QCOMPARE(f.send("#ReCK"), QByteArrayList{"#CK" + allChannels({{1, 1600}, {2, 1700}}) + "\r\n"});
}

// The rows mark the edges of what counts as a move: 2500 is accepted and 2600 is not, channel 0 is
// refused, and 255 is accepted in a query but not in a move.
void TestBoardCommands::pulseReadBack_data()
{
    QTest::addColumn<QByteArrayList>("moves");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("all at start") << QByteArrayList{} << QByteArray("#255PRAD")
                                  << "PWMR" + allChannels() + "\r\n";
    QTest::newRow("live move") << QByteArrayList{"#3P1200T100"} << QByteArray("#3PRAD")
                               << QByteArray("PWMR#3P1200\r\n");
    // One line moves several channels at once. The 1500 for channel 1 equals the start value, so
    // only 2 and 32 differ in the answer.
    QTest::newRow("frame") << QByteArrayList{"#1P1500#2P1600#32P2500T1000"} << QByteArray("#255PRAD")
                           << "PWMR" + allChannels({{2, 1600}, {32, 2500}}) + "\r\n";
    QTest::newRow("last move wins") << QByteArrayList{"#4P800T100", "#4P2200T100"} << QByteArray("#4PRAD")
                                    << QByteArray("PWMR#4P2200\r\n");
    // Just "#6P700" is good. The others fail in turn on a signed number, a pulse above the range,
    // a missing number, a tail after the number, a missing channel and channel 0; the second group
    // for channel 6 must not undo the first.
    QTest::newRow("bad groups skipped")
        << QByteArrayList{"#6P700#6P+100#7P2600#8P#9P1234x#P1000#0P600T100"} << QByteArray("#255PRAD")
        << "PWMR" + allChannels({{6, 700}}) + "\r\n";
    QTest::newRow("broadcast move ignored") << QByteArrayList{"#255P900T100"} << QByteArray("#255PRAD")
                                            << "PWMR" + allChannels() + "\r\n";
    // Between "#Down" and "#Stop" the move is a row of the file, so channel 5 still reads its
    // start value of 1500.
    QTest::newRow("downloaded row not a move") << QByteArrayList{"#Down", "#5P600T100", "#Stop"}
                                               << QByteArray("#5PRAD") << QByteArray("PWMR#5P1500\r\n");
}

void TestBoardCommands::pulseReadBack()
{
    QFETCH(QByteArrayList, moves);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, expected);
    Fixture f;
    // The query follows at once, without waiting for the time given after T, so the expected pulse
    // is the target of the move and not a position on the way there.
    f.send(moves);
    QCOMPARE(f.send(query), QByteArrayList{expected});
}

// Follows one session through several downloads, because the file numbers depend on what earlier
// downloads left in storage.
void TestBoardCommands::listDownload()
{
    Fixture f;
    QCOMPARE(f.send("#Down"), QByteArrayList{"A"});
    // Every row is data, even one that is a command; each is answered by a lone "A".
    const QByteArrayList rows{"#1P1500T1000", "", "#Format", "#Veri+202501021705", "#Down"};
    for (const QByteArray &row : rows)
        QCOMPARE(f.send(row), QByteArrayList{"A"});
    // A row may arrive in pieces.
    f.replies.clear();
    // No "A" may come before the row is complete. The CR and the LF then arrive in separate chunks
    // and must still end one row, not two.
    f.session.receive("#2P16");
    QVERIFY(f.replies.isEmpty());
    f.session.receive("00T500\r");
    f.session.receive("\n");
    QCOMPARE(f.replies, QByteArrayList{"A"});

    // Six rows were sent: five from the list, the empty one included, and the one in pieces.
    // "#Stop" is not counted and gets this confirmation in place of an "A".
    QCOMPARE(f.send("#Stop"), QByteArrayList{"Down+OK+0006\r\n"});
    // Rows are stored as they were sent, each closed by CR LF, so the empty row is a bare CR LF in
    // the file.
    QCOMPARE(f.board.storage().read("1.txt"),
             QByteArray("#1P1500T1000\r\n\r\n#Format\r\n#Veri+202501021705\r\n#Down\r\n#2P1600T500\r\n"));
    QVERIFY(!f.session.inLineCapture());

    // The next download takes the next free number; a freed number is taken again.
    f.send(QByteArrayList{"#Down", "#3P1000T100", "#Stop"});
    // send() got three lines here, so the replies start with an "A" for "#Down" and one for the
    // row; the confirmation is the last.
    QCOMPARE(f.replies.last(), QByteArray("Down+OK+0001\r\n"));
    QCOMPARE(f.names(), (QByteArrayList{"1.txt", "2.txt", "conf"}));
    QCOMPARE(f.send("#FDel-1.txt"), QByteArrayList{"FDel+OK\r\n"});
    f.send(QByteArrayList{"#Down", "#4P1000T100", "#Stop"});
    // 1.txt was just deleted while 2.txt still exists, so the lowest free number is taken and not
    // the one after the highest.
    QCOMPARE(f.board.storage().read("1.txt"), QByteArray("#4P1000T100\r\n"));
}

// The count in the confirmation is padded with zeros to four digits; the rows cover one to four
// digits.
void TestBoardCommands::listDownloadCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("1") << 1 << QByteArray("Down+OK+0001\r\n");
    QTest::newRow("12") << 12 << QByteArray("Down+OK+0012\r\n");
    QTest::newRow("123") << 123 << QByteArray("Down+OK+0123\r\n");
    QTest::newRow("1234") << 1234 << QByteArray("Down+OK+1234\r\n");
}

void TestBoardCommands::listDownloadCount()
{
    QFETCH(int, rows);
    QFETCH(QByteArray, expected);
    Fixture f;
    QByteArray all = "#Down\r\n";
    for (int i = 0; i < rows; ++i)
        all += "#1P" + QByteArray::number(500 + i) + "T100\r\n";
    // The whole download comes in a single chunk, so the session has to split it into lines itself
    // and still answer each one.
    f.session.receive(all + "#Stop\r\n");
    // One "A" answers "#Down", one answers each row, and the confirmation closes: 12 rows give 14
    // replies, 13 of them "A".
    QCOMPARE(f.replies.size(), rows + 2);
    QCOMPARE(f.replies.count("A"), rows + 1);
    QCOMPARE(f.replies.last(), expected);
}

void TestBoardCommands::fileList_data()
{
    QTest::addColumn<QByteArrayList>("store");  // names to write (one byte each)
    QTest::addColumn<QByteArrayList>("remove"); // names to remove
    QTest::addColumn<bool>("lines");
    QTest::addColumn<QByteArray>("expected");
    // The size is taken from the defaults, so the expected lists stay right when the default
    // settings change length.
    const QByteArray conf = QByteArray::number(BoardConf::defaults().size());
    QTest::newRow("settings file only")
        << QByteArrayList{} << QByteArrayList{} << false
        << QByteArray("{\"FileList\":[{\"name\":\"conf\",\"size\":" + conf + "}]}\r\n");
    // Numbers in names are compared as numbers: 2.txt comes before 10.txt, where a plain byte
    // comparison would put 10.txt first.
    QTest::newRow("natural order")
        << QByteArrayList{"10.txt", "2.txt", "walk.txt"} << QByteArrayList{"conf"} << false
        << QByteArray("{\"FileList\":[{\"name\":\"2.txt\",\"size\":1},{\"name\":\"10.txt\",\"size\":1},"
                      "{\"name\":\"walk.txt\",\"size\":1}]}\r\n");
    QTest::newRow("quote escaped") << QByteArrayList{"a\"b.txt"} << QByteArrayList{"conf"} << false
                                   << QByteArray("{\"FileList\":[{\"name\":\"a\\\"b.txt\",\"size\":1}]}\r\n");
    // The settings file is there from the start, so it has to be deleted to get an empty storage.
    // The answer is then a lone "#" in both list forms.
    QTest::newRow("empty storage") << QByteArrayList{} << QByteArrayList{"conf"} << false << QByteArray("#\r\n");
    QTest::newRow("line form") << QByteArrayList{"1.txt"} << QByteArrayList{} << true
                               << QByteArray("Name:1.txt Size:1\r\nName:conf Size:" + conf + "\r\n");
    QTest::newRow("line form, empty") << QByteArrayList{} << QByteArrayList{"conf"} << true
                                      << QByteArray("#\r\n");
}

void TestBoardCommands::fileList()
{
    QFETCH(QByteArrayList, store);
    QFETCH(QByteArrayList, remove);
    QFETCH(bool, lines);
    QFETCH(QByteArray, expected);
    BoardOptions options;
    options.fileListForm = lines ? BoardOptions::FileListForm::Lines : BoardOptions::FileListForm::Json;
    Fixture f(options);
    // One byte of content gives the size of 1 that the expected lists show.
    for (const QByteArray &name : store)
        f.put(name, "x");
    // Files are removed by command and not through the storage, so the deletion of "conf" over the
    // link is covered as well.
    for (const QByteArray &name : remove)
        QCOMPARE(f.send("#FDel-" + name), QByteArrayList{"FDel+OK\r\n"});
    QCOMPARE(f.send("#FList#Flist"), QByteArrayList{expected});
}

// The block is rebuilt line by line: LF ends become CR LF, a missing last line end is added, and
// an existing one does not produce an extra blank line before "#End".
void TestBoardCommands::readBlock_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("lines with an empty one") << QByteArray("#1P1500T1000\r\n\r\n#2P1600T500\r\n")
                                             << QByteArray("#Start\r\n#1P1500T1000\r\n\r\n#2P1600T500\r\n#End\r\n");
    QTest::newRow("LF line ends, no final one") << QByteArray("#1P1500T1000\n#2P1600T500")
                                                << QByteArray("#Start\r\n#1P1500T1000\r\n#2P1600T500\r\n#End\r\n");
    // Without any content the end marker follows the start marker directly, with no blank line
    // between them.
    QTest::newRow("empty file") << QByteArray() << QByteArray("#Start\r\n#End\r\n");
}

void TestBoardCommands::readBlock()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    Fixture f;
    f.put("3.txt", content);
    // The block has to come as one reply, markers included, and not as one reply per line.
    QCOMPARE(f.send("#FRead-3.txt"), QByteArrayList{expected});
}

void TestBoardCommands::renameDeleteFormat()
{
    BoardOptions options;
    // Shortens the time between "Format+Start" and "Format+OK", so the wait at the end of the test
    // is brief.
    options.formatTime = 50ms;
    Fixture f(options);
    f.put("1.txt", "#1P1500T100\r\n");
    f.put("3.txt", "#3P1500T100\r\n");

    // The new name holds a dash of its own, so the line must not be cut at its last dash: the
    // result is my-walk.txt, not walk.txt.
    QCOMPARE(f.send("#FRname-3.txt-my-walk.txt"), QByteArrayList{"File.Rename+OK\r\n"});
    QCOMPARE(f.board.storage().read("my-walk.txt"), QByteArray("#3P1500T100\r\n"));
    QCOMPARE(f.send("#FDel-1.txt"), QByteArrayList{"FDel+OK\r\n"});
    QCOMPARE(f.names(), (QByteArrayList{"conf", "my-walk.txt"}));

    // The settings file is readable: a block of pairs the host turns into INI lines.
    const QByteArrayList conf = f.send("#FRead-conf");
    QCOMPARE(conf.size(), 1);
    QVERIFY(conf[0].startsWith("#Start\r\n{\"Usart1_BaudRate\":\"9600\""));
    QVERIFY(conf[0].endsWith("\"Nrf24L12\":\"#0GC1\"}\r\n#End\r\n"));
    // The closing marker is the one place where "End" may occur, so a reader that looks for it
    // does not stop inside the settings.
    QCOMPARE(conf[0].count("End"), 1);
    QVERIFY(!conf[0].contains("\r\n\r\n"));

    f.put("2.txt", "x");
    QCOMPARE(f.send("#Format"), QByteArrayList{"Format+Start\r\n"});
    // The files are gone and the settings file is back as soon as the start is reported; only the
    // "Format+OK" is delayed.
    QCOMPARE(f.names(), QByteArrayList{"conf"});
    // Nothing has called send() since "#Format", so f.replies still holds the first reply and the
    // delayed one is added behind it.
    QTRY_COMPARE_WITH_TIMEOUT(f.replies, (QByteArrayList{"Format+Start\r\n", "Format+OK\r\n"}), 5000);
}

// Each line is refused for its own reason, with 1.txt and 2.txt in storage. Where a row names
// 1.txt, the file exists, so the refusal comes from the other part of the line.
void TestBoardCommands::refusedFileCommands_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("read missing") << QByteArray("#FRead-9.txt");
    QTest::newRow("read outside") << QByteArray("#FRead-../conf");
    QTest::newRow("delete missing") << QByteArray("#FDel-9.txt");
    QTest::newRow("delete outside") << QByteArray("#FDel-../1.txt");
    QTest::newRow("rename missing") << QByteArray("#FRname-9.txt-a.txt");
    QTest::newRow("rename onto existing") << QByteArray("#FRname-1.txt-2.txt");
    QTest::newRow("rename outside") << QByteArray("#FRname-1.txt-../../x.txt");
    QTest::newRow("rename with slash") << QByteArray("#FRname-1.txt-sub/x.txt");
    QTest::newRow("rename settings") << QByteArray("#FRname-conf.txt-x.txt");
    QTest::newRow("rename to settings") << QByteArray("#FRname-1.txt-conf");
    QTest::newRow("rename malformed") << QByteArray("#FRname-1-2");
    QTest::newRow("run missing") << QByteArray("#9GC1");
    // The three rows with a bad count leave 1 to 999 as the range; runAndOffline() uses 999 as an
    // accepted value.
    QTest::newRow("run zero times") << QByteArray("#1GC0");
    QTest::newRow("run 1000 times") << QByteArray("#1GC1000");
    QTest::newRow("run times not a number") << QByteArray("#1GCx");
    QTest::newRow("run outside") << QByteArray("#../1GC1");
    QTest::newRow("offline missing") << QByteArray("#Enable#9GC1");
    QTest::newRow("batch bad size") << QByteArray("#Down-a.txt-12x");
    QTest::newRow("batch no size") << QByteArray("#Down-a.txt");
    // The number is well formed, so this row is about the size limit and not about parsing.
    QTest::newRow("batch too large") << QByteArray("#Down-a.txt-999999999");
    QTest::newRow("batch outside") << QByteArray("#Down-../a.txt-3");
    // The escape ends at the dot, which is no hex digit, so the name holds the single byte 1
    // between "a" and ".txt".
    QTest::newRow("batch control byte") << QByteArray("#Down-a\x01.txt-3");
    QTest::newRow("batch empty name") << QByteArray("#Down--3");
}

void TestBoardCommands::refusedFileCommands()
{
    QFETCH(QByteArray, line);
    Fixture f;
    f.put("1.txt", "#1P1500T100\r\n");
    f.put("2.txt", "#2P1500T100\r\n");
    // Taken before the command and compared afterwards, so a refused line that still added,
    // removed or resized a file is caught.
    const QList<BoardStorage::FileInfo> before = f.board.storage().files();
    QVERIFY(f.send(line).isEmpty());
    // A refusal sends nothing to the host; the single note is its only trace.
    QCOMPARE(f.notes.size(), 1);
    QCOMPARE(f.board.storage().files(), before);
    // A refused batch header must not switch the session to raw bytes, or the next command would
    // be taken as file content.
    QVERIFY(!f.session.inRawMode());
    // The board still listens for commands.
    QCOMPARE(f.send("#Disable"), QByteArrayList{"Disable+OK\r\n"});
}

// A run answers with "AGF" only once it is over, so the replies are polled while the event loop
// runs.
void TestBoardCommands::runAndOffline()
{
    Fixture f;
    // One pass takes 200 ms for the move and 100 ms for the delay; the player line adds no time.
    // Two passes make the 600 ms.
    f.put("3.txt", "#1P1500T200\r\n#Delay=100\r\n#MP3-Pause\r\n");
    QVERIFY(f.send("#3GC2").isEmpty()); // 600 ms later
    QTRY_COMPARE_WITH_TIMEOUT(f.replies, QByteArrayList{"AGF\r\n"}, 10000);

    // A long run is cut short.
    f.put("4.txt", "#1P1500T60000\r\n");
    // Played in full this would take 999 times 60 seconds, more than 16 hours. The wait below
    // allows 10 seconds, so it passes only if the board limits how long a run lasts.
    QVERIFY(f.send("#4GC999").isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(f.replies, QByteArrayList{"AGF\r\n"}, 10000);

    QCOMPARE(f.send("#Enable#3GC5"), QByteArrayList{"Enable+OK\r\n"});
    QCOMPARE(f.send("#Disable"), QByteArrayList{"Disable+OK\r\n"});

    // A pending "AGF" goes with its link.
    f.replies.clear();
    f.send("#3GC1");
    f.session.close();
    // One pass of 3.txt takes 300 ms, so after 500 ms an "AGF" that outlived close() would have
    // arrived.
    QTest::qWait(500);
    QVERIFY(f.replies.isEmpty());
}

void TestBoardCommands::batchDownload_data()
{
    QTest::addColumn<int>("piece");    // bytes per receive() call; 0: one block per "A"
    QTest::addColumn<int>("requests"); // "A" after the first one
    // 3000 bytes are two full blocks and a shorter one. The two full blocks each bring a request
    // for more, and the last brings the confirmation instead.
    QTest::newRow("one block per A") << 0 << 2;
    QTest::newRow("pieces of 7") << 7 << 2;
    // A host that ignores the requests: no block was ever complete with bytes missing.
    QTest::newRow("all at once") << 100000 << 0;
}

void TestBoardCommands::batchDownload()
{
    QFETCH(int, piece);
    QFETCH(int, requests);
    Fixture f;
    const QByteArray data = batchContent();
    // The name has a dash in it, so the size is what follows the last dash.
    QCOMPARE(f.send("#Down-my-walk.txt-3000"), QByteArrayList{"A"});
    // Drops the "A" that answered the header; the counts in the table start after it.
    f.replies.clear();
    if (piece == 0) {
        // Stop and wait: each block brings exactly one "A", the last one the confirmation.
        for (qsizetype at = 0; at < data.size(); at += BatchDownload::kBlockSize) {
            f.replies.clear();
            // The last block is shorter than the others, so its length is capped at what is left.
            f.session.receive(data.sliced(at, qMin<qsizetype>(BatchDownload::kBlockSize, data.size() - at)));
            const bool last = at + BatchDownload::kBlockSize >= data.size();
            QCOMPARE(f.replies, QByteArrayList{last ? "#Down+File\r\n" : "A"});
        }
        // The replies are not cleared here, so the confirmation of the file and this answer stand
        // together in the list.
        f.session.receive("#Veri+202501021705\r\n");
    } else {
        // One "A" per completed block while bytes are missing; a command in the same chunk as
        // the last bytes is a command again.
        const QByteArray all = data + "#Veri+202501021705\r\n";
        // Pieces of 7 do not line up with the end of the file: 428 of them make 2996 bytes, so the
        // next one holds the last 4 bytes of data and the first 3 of the command.
        for (qsizetype at = 0; at < all.size(); at += piece)
            f.session.receive(all.sliced(at, qMin<qsizetype>(piece, all.size() - at)));
        QByteArrayList expected(requests, "A");
        expected << "#Down+File\r\n";
        QCOMPARE(f.replies.mid(0, requests + 1), expected);
        // Beside the requests there are two replies, the confirmation and the answer to "#Veri";
        // more would mean that some file content was run as a command.
        QCOMPARE(f.replies.size(), requests + 2);
    }
    QCOMPARE(f.replies.last(), QByteArray("#Veri+UART+OK+V1170316\r\n"));
    QCOMPARE(f.board.storage().read("my-walk.txt"), data);
    QVERIFY(!f.board.storage().contains("1.txt")); // the "#Stop" and "#Format" inside were data
}

// The block that completes the file brings no further request. So 1024 bytes see just the "A" for
// the header, and 2048 bytes one more after the first half.
void TestBoardCommands::batchDownloadSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArrayList>("expected");
    // With no bytes to wait for, the header itself is answered by the confirmation and there is no
    // "A".
    QTest::newRow("empty") << 0 << QByteArrayList{"#Down+File\r\n"};
    QTest::newRow("500") << 500 << QByteArrayList{"A", "#Down+File\r\n"};
    QTest::newRow("1024") << 1024 << QByteArrayList{"A", "#Down+File\r\n"};
    QTest::newRow("2048") << 2048 << QByteArrayList{"A", "A", "#Down+File\r\n"};
}

void TestBoardCommands::batchDownloadSizes()
{
    QFETCH(int, size);
    QFETCH(QByteArrayList, expected);
    Fixture f;
    // An older file under the same name has to be replaced, not refused or appended to.
    f.put("a.txt", "old");
    // Content made of nothing but LF would break into empty lines if the session read it as text.
    const QByteArray data(size, '\n');
    f.session.receive("#Down-a.txt-" + QByteArray::number(size) + "\r\n");
    for (qsizetype at = 0; at < data.size(); at += BatchDownload::kBlockSize)
        f.session.receive(data.sliced(at, qMin<qsizetype>(BatchDownload::kBlockSize, data.size() - at)));
    QCOMPARE(f.replies, expected);
    QCOMPARE(f.board.storage().read("a.txt"), data); // replaced
}

// In the batch rows "#Stop" stands where a block would begin, directly after the header or after a
// full block, and ends the transfer there. In batchContent() it lies inside a block and stays
// data.
void TestBoardCommands::transferGivenUp_data()
{
    // What the host sends, one receive() per piece, and what the board then holds.
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("confirmation");

    const QByteArray block(BatchDownload::kBlockSize, '\n');
    QTest::newRow("list after two rows")
        << QByteArrayList{"#Down\r\n", "#1P1500T100\r\n", "#2P1600T100\r\n", "#Stop\r\n"} << QByteArray("1.txt")
        << QByteArray("#1P1500T100\r\n#2P1600T100\r\n") << QByteArray("Down+OK+0002\r\n");
    // Giving up before the first row still leaves a file, an empty one, and a count of 0000.
    QTest::newRow("list before its first row")
        << QByteArrayList{"#Down\r\n", "#Stop\r\n"} << QByteArray("1.txt") << QByteArray() << QByteArray("Down+OK+0000\r\n");
    QTest::newRow("batch file after its header")
        << QByteArrayList{"#Down-up.txt-3000\r\n", "#Stop\r\n"} << QByteArray("up.txt") << QByteArray()
        << QByteArray("#Down+File\r\n");
    QTest::newRow("batch file after a block")
        << QByteArrayList{"#Down-up.txt-3000\r\n", block, "#Stop\r\n"} << QByteArray("up.txt") << block
        << QByteArray("#Down+File\r\n");
    // The stop is spread over three chunks, so the session has to hold back a possible beginning
    // of it until the rest shows whether it is a stop or data.
    QTest::newRow("batch file, the stop in pieces")
        << QByteArrayList{"#Down-up.txt-3000\r\n", block, "#St", "op\r", "\n"} << QByteArray("up.txt") << block
        << QByteArray("#Down+File\r\n");
    // The move behind the stop brings no reply, so the confirmation is still the last one.
    QTest::newRow("batch file, the stop and the next command in one piece")
        << QByteArrayList{"#Down-up.txt-3000\r\n", block + "#Stop\r\n#9P900T100\r\n"} << QByteArray("up.txt")
        << block << QByteArray("#Down+File\r\n");
    // The host's emergency stop: the stop of every servo right behind the end of the file.
    QTest::newRow("list, every servo stopped right after")
        << QByteArrayList{"#Down\r\n", "#1P1500T100\r\n", "#Stop\r\n#STOP\r\n"} << QByteArray("1.txt")
        << QByteArray("#1P1500T100\r\n") << QByteArray("Down+OK+0001\r\n");
    QTest::newRow("batch file, every servo stopped right after")
        << QByteArrayList{"#Down-up.txt-3000\r\n", block + "#Stop\r\n#STOP\r\n"} << QByteArray("up.txt") << block
        << QByteArray("#Down+File\r\n");
}

void TestBoardCommands::transferGivenUp()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, confirmation);
    Fixture f;
    f.replies.clear();
    for (const QByteArray &piece : pieces)
        f.session.receive(piece);
    QCOMPARE(f.replies.last(), confirmation);
    QCOMPARE(f.board.storage().read(name), stored);
    // Letter case matters: "#Stop" ends a transfer, "#STOP" stops the servos. The note has to
    // appear in just those rows that send the second one.
    QCOMPARE(f.notes.contains("servos stopped"), pieces.join().contains("#STOP\r\n"));
    QVERIFY(!f.session.inRawMode());
    QVERIFY(!f.session.inLineCapture());

    // What follows is a command again: the move reaches the servo, and no file holds it.
    QVERIFY(f.send("#5P1700T100").isEmpty());
    QCOMPARE(f.board.servos().pulse(5), 1700);
    // The move is searched for in all files, not just the one from the transfer, because a session
    // still capturing could have put it under another name.
    for (const BoardStorage::FileInfo &file : f.board.storage().files())
        QVERIFY2(!f.board.storage().read(file.name).value_or(QByteArray()).contains("#5P1700"), file.name.constData());
}

// The last column lists only what differs from the defaults, so rows that end at the default value
// have an empty map.
void TestBoardCommands::settingsChanges_data()
{
    using Values = QMap<QByteArray, QByteArray>;
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<Values>("changed"); // keys of the snapshot that differ from the defaults
    QTest::newRow("UART 1") << QByteArrayList{"#Baud1=115200"} << QByteArrayList{"Baud1+115200+OK\r\n"}
                            << Values{{"Usart1_BaudRate", "115200"}};
    QTest::newRow("UART 2") << QByteArrayList{"#Baud2=38400"} << QByteArrayList{"Baud2+38400+OK\r\n"}
                            << Values{{"Usart2_BaudRate", "38400"}};
    QTest::newRow("UART 3 back to its default") << QByteArrayList{"#Baud3=9600"}
                                                << QByteArrayList{"Baud3+9600+OK\r\n"} << Values{};
    QTest::newRow("UART 4 128000") << QByteArrayList{"#Baud4=128000"} << QByteArrayList{"Baud4+128000+OK\r\n"}
                                   << Values{{"Usart4_BaudRate", "128000"}};
    QTest::newRow("last rate wins") << QByteArrayList{"#Baud4=19200", "#Baud4=57600"}
                                    << QByteArrayList{"Baud4+19200+OK\r\n", "Baud4+57600+OK\r\n"}
                                    << Values{{"Usart4_BaudRate", "57600"}};
    QTest::newRow("buzzer off") << QByteArrayList{"#FMQDISABLE"} << QByteArrayList{"FMQDISABLE\r\n"}
                                << Values{{"FMQ", "0"}};
    QTest::newRow("buzzer off and on") << QByteArrayList{"#FMQDISABLE", "#FMQENABLE"}
                                       << QByteArrayList{"FMQDISABLE\r\n", "FMQENABLE\r\n"} << Values{};
}

void TestBoardCommands::settingsChanges()
{
    using Values = QMap<QByteArray, QByteArray>;
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, replies);
    // The short name for the map type is needed because QFETCH is a macro: the comma in the full
    // type would be read as the start of another argument.
    QFETCH(Values, changed);
    Fixture f;
    const Values defaults = f.snapshot();
    // Makes sure the snapshot really was read. Without this, a failed read before and after would
    // give two equal, empty maps.
    QCOMPARE(defaults.size(), 29);
    QCOMPARE(f.send(lines), replies);
    Values expected = defaults;
    // Overwrites the listed keys and keeps the rest, so the comparison also fails when a command
    // changes a setting it should leave alone.
    expected.insert(changed);
    QCOMPARE(f.snapshot(), expected);
}

void TestBoardCommands::keyMaps_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArrayList>("keys");
    QTest::newRow("game-pad") << QByteArray("#PS2") << QByteArray("PS2+OK\r\n") << BoardConf::ps2Keys();
    QTest::newRow("radio remote") << QByteArray("#Nrf") << QByteArray("Nrf24L01+OK\r\n") << BoardConf::nrf24Keys();
}

void TestBoardCommands::keyMaps()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArrayList, keys);
    // This model takes both maps; the plain Uart model refuses "#Nrf", as a row of
    // refusedSettings_data() shows.
    Fixture f({}, BoardModel::Uart2216);

    // The defaults the host sends leave the file as it was, byte for byte.
    QCOMPARE(f.send(keyMapLine(prefix, QByteArrayList(12, "#0GC1"))), QByteArrayList{reply});
    QCOMPARE(f.board.storage().read(BoardStorage::kConfName), BoardConf::defaults());

    // Every command lands under its own key, as typed: empty, with markers of other keys'
    // numbers, with "," and ":" (the host's snapshot splits those, the board does not), GBK.
    QByteArrayList commands;
    // Key 1 gets "#1GC12" and key 12 gets "#12GC1", so a command stored under the wrong key is
    // noticed.
    for (int k = 1; k <= 12; ++k)
        commands << "#" + QByteArray::number(k) + "GC" + QByteArray::number(13 - k);
    commands[1] = "";
    // This command of key 3 contains "#1K". The board has to look for the marker that comes next
    // in order, here "#4K", and not cut at whatever resembles one.
    commands[2] = "#1K#12GC1";
    commands[3] = "a,b:c";
    commands[4] = "#\xb6\xaf\xd7\xf7GC1";
    QCOMPARE(f.send(keyMapLine(prefix, commands)), QByteArrayList{reply});
    const QByteArray conf = f.board.storage().read(BoardStorage::kConfName).value_or("");
    // Read with BoardConf::value() and not from the snapshot, which would cut the command with the
    // comma in two.
    for (qsizetype k = 0; k < 12; ++k)
        QCOMPARE(BoardConf::value(conf, keys[k]), std::optional<QByteArray>(commands[k]));
    // Key 12 has neither a comma nor a colon in its command, so the host's way of reading gives it
    // back whole, even beside the awkward ones.
    QCOMPARE(f.snapshot().value(keys[11]), QByteArray("#12GC1"));
}

// Rows that a different model would accept test the model; the others use a model that has the
// feature, so that only the form of the line is at fault.
void TestBoardCommands::refusedSettings_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<BoardModel>("model");
    const QByteArray ps2 = keyMapLine("#PS2", QByteArrayList(12, "#0GC1"));
    QTest::newRow("UART 5") << QByteArray("#Baud5=9600") << BoardModel::Uart;
    QTest::newRow("UART 0") << QByteArray("#Baud0=9600") << BoardModel::Uart;
    QTest::newRow("two-digit UART") << QByteArray("#Baud12=9600") << BoardModel::Uart;
    QTest::newRow("rate only UART 4 has") << QByteArray("#Baud1=256000") << BoardModel::Uart;
    QTest::newRow("rate not offered") << QByteArray("#Baud2=4800") << BoardModel::Uart;
    QTest::newRow("no rate") << QByteArray("#Baud3=") << BoardModel::Uart;
    QTest::newRow("rate with a tail") << QByteArray("#Baud1=115200x") << BoardModel::Uart;
    QTest::newRow("rate with a blank") << QByteArray("#Baud1= 9600") << BoardModel::Uart;
    QTest::newRow("key map short") << QByteArray("#PS2#1K#0GC1#2K#0GC1") << BoardModel::Uart;
    // The third marker becomes a second "#4K", so key 3 is missing although there are still twelve
    // markers.
    QTest::newRow("key map out of order") << QByteArray(ps2).replace("#3K", "#4K") << BoardModel::Uart;
    // The settings are stored as quoted pairs, where a quote inside a command would end its value
    // early.
    QTest::newRow("key map with a quote") << QByteArray(ps2).replace("#5K#0GC1", "#5K#0\"GC1") << BoardModel::Uart;
    QTest::newRow("key map with a lone LF") << QByteArray(ps2).replace("#5K#0GC1", "#5K#0\nGC1") << BoardModel::Uart;
    QTest::newRow("radio map without a receiver") << keyMapLine("#Nrf", QByteArrayList(12, "#0GC1"))
                                                  << BoardModel::Uart;
    QTest::newRow("fall sensor without one") << QByteArray("#Mpu.1.+012.-005.05.#0GC1") << BoardModel::Plain;
    QTest::newRow("fall sensor readings without one") << QByteArray("#SMPU6050") << BoardModel::Plain;
    // The angles need a sign and three digits, the tolerance two digits. "+12" is refused here,
    // while "+012" is accepted in sensorSetUp_data().
    QTest::newRow("pitch without its zeros") << QByteArray("#Mpu.1.+12.-005.05.#0GC1") << BoardModel::Uart;
    QTest::newRow("pitch without sign") << QByteArray("#Mpu.1.012.-005.05.#0GC1") << BoardModel::Uart;
    QTest::newRow("tolerance one digit") << QByteArray("#Mpu.1.+012.-005.5.#0GC1") << BoardModel::Uart;
    QTest::newRow("empty fields") << QByteArray("#Mpu.1....#0GC1") << BoardModel::Uart;
    // The dot before the command is required even when the command is empty: with a final dot and
    // nothing after it the line is accepted, as sensorSetUp_data() shows.
    QTest::newRow("no command field") << QByteArray("#Mpu.1.+012.-005.05") << BoardModel::Uart;
}

void TestBoardCommands::refusedSettings()
{
    QFETCH(QByteArray, line);
    QFETCH(BoardModel, model);
    Fixture f({}, model);
    QVERIFY(f.send(line).isEmpty());
    QCOMPARE(f.notes.size(), 1);
    // The settings have to be unchanged byte for byte, so a line that is partly good must not be
    // applied in part.
    QCOMPARE(f.board.storage().read(BoardStorage::kConfName), BoardConf::defaults());
    // Matters for "#SMPU6050" on the plain model, which has to refuse the line without starting a
    // stream.
    QVERIFY(!f.session.isStreaming());
    QCOMPARE(f.send("#FMQENABLE"), QByteArrayList{"FMQENABLE\r\n"});
}

// These commands send nothing back, so the note is what proves that the line was understood.
void TestBoardCommands::commandsWithoutReply_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("note");
    QTest::newRow("180 degrees") << QByteArray("#255PMOD2") << QByteArray("bus servos: 180 degrees");
    QTest::newRow("270 degrees") << QByteArray("#255PMOD0") << QByteArray("bus servos: 270 degrees");
    QTest::newRow("360 degrees") << QByteArray("#255PMOD4") << QByteArray("bus servos: 360 degrees continuous");
    QTest::newRow("factory reset") << QByteArray("#255PCLE") << QByteArray("bus servos: factory settings");
    QTest::newRow("USB to UART 1") << QByteArray("#USB2U1") << QByteArray("USB passed through to UART 1");
    QTest::newRow("USB to UART 4") << QByteArray("#USB2U4") << QByteArray("USB passed through to UART 4");
    QTest::newRow("stop every servo") << QByteArray("#STOP") << QByteArray("servos stopped");
}

void TestBoardCommands::commandsWithoutReply()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, note);
    Fixture f;
    QVERIFY(f.send(line).isEmpty());
    QCOMPARE(f.notes, QByteArrayList{note});
    // The lines starting with "#255P" resemble moves; none of them may change a pulse from its
    // start value.
    QCOMPARE(f.send("#255PRAD"), QByteArrayList{"PWMR" + allChannels() + "\r\n"});
}

void TestBoardCommands::sensorStream()
{
    Fixture f;
    QVERIFY(f.send("#SMPU6050").isEmpty());
    QVERIFY(f.session.isStreaming());
    f.send("#SMPU6050"); // keeps the one stream
    QTRY_VERIFY_WITH_TIMEOUT(f.replies.size() >= 3, 5000);
    // Readings 0, 1 and 2 in a row show that the second start did not add another stream: two
    // would deliver each reading twice.
    QCOMPARE(f.replies.mid(0, 3), (QByteArrayList{MpuHandlers::reading(0), MpuHandlers::reading(1),
                                                  MpuHandlers::reading(2)}));
    QVERIFY(f.send("#NMPU6050").isEmpty());
    QVERIFY(!f.session.isStreaming());
    f.send("#NMPU6050"); // the host's second stop on closing its dialog
    QVERIFY(!f.session.isStreaming());

    // A closed link streams no more.
    f.send("#SMPU6050");
    f.session.close();
    QVERIFY(!f.session.isStreaming());
}

void TestBoardCommands::sensorReadingsMove()
{
    // Whole degrees in the host's range, and a live row that keeps changing.
    static const QRegularExpression form(QStringLiteral("^MPU6050-P:(-?\\d+),R:(-?\\d+),Y:(-?\\d+)\r\n$"));
    QSet<QByteArray> distinct;
    // Calls reading() directly with the numbers a stream would pass, so 200 readings are checked
    // without waiting for a timer.
    for (int n = 0; n < 200; ++n) {
        const QByteArray reading = MpuHandlers::reading(n);
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(reading));
        QVERIFY2(match.hasMatch(), reading.constData());
        // Group 0 is the whole match, so the three numbers are groups 1 to 3.
        for (int field = 1; field <= 3; ++field)
            QVERIFY(qAbs(match.captured(field).toInt()) <= 400);
        distinct.insert(reading);
    }
    // Repeats are allowed, but more than half of the 200 readings must differ from one another.
    QVERIFY(distinct.size() > 100);
}

// The note repeats the fields as they were typed, signs and leading zeros included, so the rows
// show how the line was divided.
void TestBoardCommands::sensorSetUp_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("note");
    QTest::newRow("pitch 12, roll -5") << QByteArray("#Mpu.1.+012.-005.05.#0GC1")
                                       << QByteArray("fall sensor set: pitch +012 roll -005 tolerance 05 command #0GC1");
    QTest::newRow("all zero") << QByteArray("#Mpu.1.+000.+000.00.#0GC1")
                              << QByteArray("fall sensor set: pitch +000 roll +000 tolerance 00 command #0GC1");
    // Only the leading fields are split at dots; everything after the tolerance is the command, so
    // "#a.bGC1" stays whole. The row also uses 400, -400 and 50 as accepted values.
    QTest::newRow("command with dots") << QByteArray("#Mpu.1.+400.-400.50.#a.bGC1")
                                       << QByteArray("fall sensor set: pitch +400 roll -400 tolerance 50 command #a.bGC1");
    QTest::newRow("command without its hash") << QByteArray("#Mpu.1.-001.+001.07.0GC1")
                                              << QByteArray("fall sensor set: pitch -001 roll +001 tolerance 07 command 0GC1");
    QTest::newRow("empty command") << QByteArray("#Mpu.1.+001.+002.03.")
                                   << QByteArray("fall sensor set: pitch +001 roll +002 tolerance 03 command ");
}

void TestBoardCommands::sensorSetUp()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, note);
    // This model has the sensor; the Plain model refuses the same kind of line in
    // refusedSettings().
    Fixture f({}, BoardModel::M2216);
    QCOMPARE(f.send(line), QByteArrayList{"Mpu.1.+OK\r\n"});
    QCOMPARE(f.notes, QByteArrayList{note});
}

void TestBoardCommands::keyEvents_data()
{
    QTest::addColumn<QByteArrayList>("events");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QByteArrayList>("expected"); // the first replies
    QTest::newRow("once") << QByteArrayList{"7U", "7D"} << false << QByteArrayList{"Key=7U\r\n", "Key=7D\r\n"};
    // Five replies from two events show that the list starts over from its beginning after its
    // end.
    QTest::newRow("again and again")
        << QByteArrayList{"13D", "13U"} << true
        << QByteArrayList{"Key=13D\r\n", "Key=13U\r\n", "Key=13D\r\n", "Key=13U\r\n", "Key=13D\r\n"};
}

void TestBoardCommands::keyEvents()
{
    QFETCH(QByteArrayList, events);
    QFETCH(bool, repeat);
    QFETCH(QByteArrayList, expected);
    Fixture f;
    auto *keys = new KeyEvents(f.session, events, 1ms, repeat);
    keys->start();
    // No event loop has run since start(), so even an interval of 1 ms cannot have fired yet.
    QVERIFY(f.replies.isEmpty()); // not before the first interval
    // Uses "at least" because a repeating sequence goes on and may have sent more than expected by
    // the time it is polled.
    QTRY_VERIFY_WITH_TIMEOUT(f.replies.size() >= expected.size(), 5000);
    QCOMPARE(f.replies.mid(0, expected.size()), expected);
    if (!repeat) {
        // Without repeat the sequence ends by itself after its last event, while the link is still
        // open, and sends nothing beyond the list.
        QVERIFY(!keys->isRunning());
        QCOMPARE(f.replies.size(), expected.size());
    }
    // They end with the link.
    f.session.close();
    // Polled and not checked once, so the stop may also take effect on a later pass of the event
    // loop.
    QTRY_VERIFY(!keys->isRunning());
}

// Runs the tests on a QCoreApplication: the timers get their event loop and no display is needed.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestBoardCommands)
#include "tst_boardcommands.moc"
