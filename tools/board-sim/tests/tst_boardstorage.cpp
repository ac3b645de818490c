// The board's files in a folder: what the folder holds at start, what each change does on
// disk, and that no name from the host reaches outside the folder. Also the settings file's
// pairs, which the settings commands change in place.
#include "boardconf.h"
#include "boardsession.h"
#include "boardstorage.h"
#include "simboard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "动作.txt" as the board receives it (GBK) and as the folder shows it.
const QByteArray kChineseName("\xb6\xaf\xd7\xf7.txt");
const QString kChineseFile = QString::fromUtf8("\xe5\x8a\xa8\xe4\xbd\x9c.txt");

// A file that can't be opened gives a marker instead of empty content, so a comparison tells a
// missing file from an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces existing content but does not create folders. QVERIFY leaves just this helper on
// failure: the test is marked as failed, yet its caller runs on. The file is flushed and closed
// when it goes out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Every entry below dir, as paths relative to it, sorted.
QStringList tree(const QString &dir)
{
    QStringList entries;
    const QDir root(dir);
    // Hidden and system entries are included so that a stray dot file or a broken link shows up in
    // a comparison too.
    const QFileInfoList infos =
        root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &info : infos) {
        entries << info.fileName();
        // Links are listed but not entered: one that points to a parent folder would make the
        // recursion endless.
        if (info.isDir() && !info.isSymLink()) {
            for (const QString &inner : tree(info.filePath()))
                entries << info.fileName() + '/' + inner;
        }
    }
    // Sorted by character code, so ASCII names come before the Chinese one; the expected lists
    // rely on this.
    entries.sort();
    return entries;
}

// Keeps the order of files(), which the comparison in folderAtStart therefore checks as well.
QByteArrayList names(const BoardStorage &storage)
{
    QByteArrayList list;
    for (const BoardStorage::FileInfo &file : storage.files())
        list << file.name;
    return list;
}

} // namespace

// No test leaves anything for another: those that work on disk do so in their own QTemporaryDir,
// which is removed at the end of the test.
class TestBoardStorage : public QObject
{
    Q_OBJECT

private slots:
    void nameGuard_data();
    void nameGuard();
    void folderAtStart();
    void changesReachTheFolder();
    void nothingEscapesTheFolder_data();
    void nothingEscapesTheFolder();
    void unusableFolder();
    void confDefaults();
    void confChange_data();
    void confChange();
    void settingsReachTheFolder();
};

void TestBoardStorage::nameGuard_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("number") << QByteArray("1.txt") << true;
    QTest::newRow("settings") << QByteArray("conf") << true;
    QTest::newRow("blanks and dashes") << QByteArray("my walk-2.txt") << true;
    QTest::newRow("GBK") << kChineseName << true;
    // Exactly at the limit; the "too long" row is one byte over it.
    QTest::newRow("longest") << QByteArray(BoardStorage::kMaxNameLength, 'a') << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("dot") << QByteArray(".") << false;
    QTest::newRow("dot dot") << QByteArray("..") << false;
    QTest::newRow("parent") << QByteArray("../x.txt") << false;
    QTest::newRow("dots inside") << QByteArray("a/../b") << false;
    QTest::newRow("slash") << QByteArray("a/b.txt") << false;
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << false;
    QTest::newRow("backslash") << QByteArray("..\\x.txt") << false;
    QTest::newRow("line end") << QByteArray("a\r\n.txt") << false;
    // The length keeps the NUL and the letter after it in the name; without it the name would be a
    // plain "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
    QTest::newRow("DEL") << QByteArray("a\x7f") << false;
    QTest::newRow("too long") << QByteArray(BoardStorage::kMaxNameLength + 1, 'a') << false;
    // 0xb6 opens a two-byte GBK character, and the dot after it can't be the second byte.
    QTest::newRow("broken GBK") << QByteArray("\xb6.txt") << false;
}

void TestBoardStorage::nameGuard()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    QCOMPARE(BoardStorage::isValidName(name), valid);
    // No folder is opened, so write() works in memory here and the outcome depends on the name
    // alone.
    BoardStorage storage;
    QString error;
    // write() has to apply the same rule as isValidName(), and to set an error exactly when it
    // refuses.
    QCOMPARE(storage.write(name, "x", &error), valid);
    QCOMPARE(error.isEmpty(), valid);
}

void TestBoardStorage::folderAtStart()
{
    // The board's folder lies one level below the temporary one, which leaves room for files
    // outside it that are removed with it.
    QTemporaryDir root;
    const QString dir = root.filePath("board");
    // Creates "board" as well as "sub".
    QVERIFY(QDir().mkpath(dir + "/sub"));
    writeFile(dir + "/5.txt", "#1P1500T100\r\n");
    writeFile(dir + '/' + kChineseFile, "#2P1500T100\r\n");
    writeFile(dir + "/sub/inner.txt", "not a board file");
    writeFile(root.filePath("secret"), "outside");
    // The link lies in the folder but its target does not, so loading it would bring in outside
    // content.
    QVERIFY(QFile::link(root.filePath("secret"), dir + "/link.txt"));

    BoardStorage storage;
    QString error;
    QVERIFY2(storage.open(dir, &error), qPrintable(error));
    // Regular files only; the settings file is created.
    QCOMPARE(names(storage), (QByteArrayList{"5.txt", "conf", kChineseName}));
    // Asked for by its GBK bytes, though the file was created under the Unicode name: open() has
    // to convert the names it finds.
    QCOMPARE(storage.read(kChineseName), QByteArray("#2P1500T100\r\n"));
    // The defaults must be on disk as soon as open() returns, not just in memory.
    QCOMPARE(readFile(dir + "/conf"), BoardConf::defaults());

    // An existing settings file is the board's own.
    writeFile(dir + "/conf", "{\"FMQ\":\"0\"}\r\n");
    BoardStorage again;
    QVERIFY(again.open(dir, &error));
    QCOMPARE(again.read("conf"), QByteArray("{\"FMQ\":\"0\"}\r\n"));
}

void TestBoardStorage::changesReachTheFolder()
{
    QTemporaryDir root;
    // Not created here, so open() has to do it.
    const QString dir = root.filePath("board");
    SimBoard board(BoardModel::Plain, "V1170316");
    QString error;
    QVERIFY2(board.storage().open(dir, &error), qPrintable(error));
    BoardSession session(board);
    QByteArrayList replies;
    connect(&session, &BoardSession::replyReady, [&replies](const QByteArray &b) { replies << b; });

    // The row between "#Down" and "#Stop" becomes the content of a new file. The folder is still
    // without downloads, so it gets number 1, shown as "0001" in the reply and as "1.txt" on disk.
    session.receive("#Down\r\n#1P1500T1000\r\n#Stop\r\n");
    QCOMPARE(replies.last(), QByteArray("Down+OK+0001\r\n"));
    QCOMPARE(readFile(dir + "/1.txt"), QByteArray("#1P1500T1000\r\n"));

    // The length 4 covers "A", CR, LF and "B". The CR LF is content here, and the download ends at
    // the fourth byte without a line end after it.
    session.receive("#Down-" + kChineseName + "-4\r\nA\r\nB");
    QCOMPARE(replies.last(), QByteArray("#Down+File\r\n"));
    QCOMPARE(readFile(dir + '/' + kChineseFile), QByteArray("A\r\nB"));

    session.receive("#FRname-1.txt-walk.txt\r\n");
    QCOMPARE(replies.last(), QByteArray("File.Rename+OK\r\n"));
    QCOMPARE(tree(dir), (QStringList{"conf", "walk.txt", kChineseFile}));

    session.receive("#FDel-walk.txt\r\n");
    QCOMPARE(replies.last(), QByteArray("FDel+OK\r\n"));
    QCOMPARE(tree(dir), (QStringList{"conf", kChineseFile}));

    // The erase removes the downloads but spares the settings file. The folder is checked as soon
    // as receive() returns, without waiting for the reply that ends the erase.
    session.receive("#Format\r\n");
    QCOMPARE(tree(dir), QStringList{"conf"});

    // What a restarted board finds.
    BoardStorage restarted;
    // Loads from disk alone, so equal lists show that memory and folder did not drift apart.
    QVERIFY(restarted.open(dir, &error));
    QCOMPARE(restarted.files(), board.storage().files());
}

void TestBoardStorage::nothingEscapesTheFolder_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("batch to parent") << QByteArray("#Down-../escape.txt-3\r\nabc");
    QTest::newRow("batch to absolute") << QByteArray("#Down-/tmp/escape.txt-3\r\nabc");
    QTest::newRow("batch with backslash") << QByteArray("#Down-..\\escape.txt-3\r\nabc");
    // The CR LF ends the command early: the board sees "#Down-a" and then ".txt-3" as two lines,
    // not one name with a line end in it.
    QTest::newRow("batch with line end in name") << QByteArray("#Down-a\r\n.txt-3\r\nabc");
    QTest::newRow("rename to parent") << QByteArray("#FRname-1.txt-../escape.txt\r\n");
    // This would stay below the board's folder, but names with a separator are refused all the
    // same.
    QTest::newRow("rename to sub folder") << QByteArray("#FRname-1.txt-sub/escape.txt\r\n");
    QTest::newRow("delete in parent") << QByteArray("#FDel-../keep.txt\r\n");
    QTest::newRow("read in parent") << QByteArray("#FRead-../keep.txt\r\n");
}

void TestBoardStorage::nothingEscapesTheFolder()
{
    QFETCH(QByteArray, sent);
    QTemporaryDir root;
    const QString dir = root.filePath("board");
    // The target of the delete and read rows. It exists, so those commands are refused for the
    // name and not for want of a file.
    writeFile(root.filePath("keep.txt"), "outside");
    SimBoard board(BoardModel::Plain, "V1170316");
    QString error;
    QVERIFY(board.storage().open(dir, &error));
    // Gives the rename rows a valid source, which leaves the new name as the reason for the
    // refusal.
    QVERIFY(board.storage().write("1.txt", "#1P1500T100\r\n", &error));
    BoardSession session(board);
    QByteArrayList replies;
    QByteArrayList notes;
    connect(&session, &BoardSession::replyReady, [&replies](const QByteArray &b) { replies << b; });
    connect(&session, &BoardSession::noted, [&notes](const QByteArray &n) { notes << n; });
    // Taken from the parent of the board's folder, so that a file written beside the folder counts
    // as a change. It has to come after the setup writes.
    const QStringList before = tree(root.path());

    session.receive(sent);
    // The host gets no answer to a refused name; the refusal is reported through noted() instead.
    QVERIFY2(replies.isEmpty(), replies.join('|').constData());
    QVERIFY(!notes.isEmpty());
    QCOMPARE(tree(root.path()), before);
    QCOMPARE(readFile(root.filePath("keep.txt")), QByteArray("outside"));
}

void TestBoardStorage::unusableFolder()
{
    QTemporaryDir root;
    writeFile(root.filePath("plain"), "a file, not a folder");
    BoardStorage storage;
    QString error;
    // A file already has the name the folder would need, so it can be neither opened nor created.
    // The error has to name the path.
    QVERIFY(!storage.open(root.filePath("plain"), &error));
    QVERIFY(error.contains("plain"));
}

void TestBoardStorage::confDefaults()
{
    const QByteArray conf = BoardConf::defaults();
    QMap<QByteArray, QByteArray> expected{{"Usart1_BaudRate", "9600"}, {"Usart2_BaudRate", "9600"},
                                          {"Usart3_BaudRate", "9600"}, {"Usart4_BaudRate", "256000"},
                                          {"FMQ", "1"}};
    // Both key lists start with the same value. As this is a map, a key present twice would count
    // once and the size check below would fail.
    for (const QByteArray &key : BoardConf::ps2Keys() + BoardConf::nrf24Keys())
        expected.insert(key, "#0GC1");
    // Five settings from above and 24 keys from the two lists.
    QCOMPARE(expected.size(), 29);
    // value() returns an optional, so a missing key differs from a key with an empty value.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(BoardConf::value(conf, it.key()), std::optional<QByteArray>(it.value()));
    // Four quotes for each pair, 116 in all. With every expected pair found above, this rules out
    // extra pairs.
    QCOMPARE(conf.count('"'), 29 * 4);
    // The host ends its snapshot at an empty line or at "End".
    QVERIFY(!conf.contains("\r\n\r\n"));
    QVERIFY(!conf.contains("End"));
    QVERIFY(conf.startsWith('{') && conf.endsWith("}\r\n"));
}

void TestBoardStorage::confChange_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("replaced in place") << QByteArray("{\"FMQ\":\"1\",\r\n\"X\":\"y\"}\r\n") << QByteArray("FMQ")
                                       << QByteArray("0") << QByteArray("{\"FMQ\":\"0\",\r\n\"X\":\"y\"}\r\n");
    QTest::newRow("blanks around the colon") << QByteArray("{ \"FMQ\" : \"1\" }") << QByteArray("FMQ")
                                             << QByteArray("0") << QByteArray("{ \"FMQ\" : \"0\" }");
    // The first "FMQ" is the value of "A" and has to stay; a plain search for the quoted word
    // would change the wrong place.
    QTest::newRow("a value named like the key")
        << QByteArray("{\"A\":\"FMQ\",\"FMQ\":\"1\"}") << QByteArray("FMQ") << QByteArray("0")
        << QByteArray("{\"A\":\"FMQ\",\"FMQ\":\"0\"}");
    // An empty value still counts as present, so it is filled in and no second pair is added.
    QTest::newRow("empty value") << QByteArray("{\"PS2_L_U\":\"\"}") << QByteArray("PS2_L_U")
                                 << QByteArray("#1GC1") << QByteArray("{\"PS2_L_U\":\"#1GC1\"}");
    // The new pair goes before the closing brace, with a comma after the last pair; the line end
    // behind the brace stays.
    QTest::newRow("missing key added") << QByteArray("{\"X\":\"y\"}\r\n") << QByteArray("FMQ") << QByteArray("0")
                                       << QByteArray("{\"X\":\"y\",\"FMQ\":\"0\"}\r\n");
    // With no pair before it, the new one gets no comma.
    QTest::newRow("empty object") << QByteArray("{\r\n}\r\n") << QByteArray("FMQ") << QByteArray("0")
                                  << QByteArray("{\r\n\"FMQ\":\"0\"}\r\n");
    // Without braces to insert into, a new object is appended and the old bytes are kept in front
    // of it.
    QTest::newRow("no object") << QByteArray("junk") << QByteArray("FMQ") << QByteArray("0")
                               << QByteArray("junk{\"FMQ\":\"0\"}\r\n");
}

void TestBoardStorage::confChange()
{
    QFETCH(QByteArray, conf);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, expected);
    const QByteArray changed = BoardConf::withValue(conf, key, value);
    QCOMPARE(changed, expected);
    // Reading the value back shows that value() copes with each layout withValue() leaves,
    // including the junk in front.
    QCOMPARE(BoardConf::value(changed, key), std::optional<QByteArray>(value));
}

void TestBoardStorage::settingsReachTheFolder()
{
    QTemporaryDir root;
    const QString dir = root.filePath("board");
    QVERIFY(QDir().mkpath(dir));
    // A file of the board's own: a key the simulator does not know, one of its keys missing.
    writeFile(dir + "/conf", "{\"Usart1_BaudRate\":\"9600\",\r\n\"Extra\":\"kept\"}\r\n");
    SimBoard board(BoardModel::Plain, "V1170316");
    QString error;
    QVERIFY2(board.storage().open(dir, &error), qPrintable(error));
    BoardSession session(board);
    QByteArrayList replies;
    connect(&session, &BoardSession::replyReady, [&replies](const QByteArray &b) { replies << b; });

    // The first command replaces a pair that exists, the second adds one that is missing. Together
    // they show that "Extra" and the line break survive both ways of changing the file.
    session.receive("#Baud1=57600\r\n#FMQDISABLE\r\n");
    QCOMPARE(replies, (QByteArrayList{"Baud1+57600+OK\r\n", "FMQDISABLE\r\n"}));
    QCOMPARE(readFile(dir + "/conf"),
             QByteArray("{\"Usart1_BaudRate\":\"57600\",\r\n\"Extra\":\"kept\",\"FMQ\":\"0\"}\r\n"));

    // A deleted settings file comes back with the defaults and the change.
    session.receive("#FDel-conf\r\n#Baud2=19200\r\n");
    QCOMPARE(replies.last(), QByteArray("Baud2+19200+OK\r\n"));
    // The 57600 set earlier went with the deleted file, so Usart1 is back at 9600 and just Usart2
    // differs from the defaults.
    QCOMPARE(readFile(dir + "/conf"), BoardConf::withValue(BoardConf::defaults(), "Usart2_BaudRate", "19200"));

    // What a restarted board reads back.
    SimBoard restarted(BoardModel::Plain, "V1170316");
    QVERIFY(restarted.storage().open(dir, &error));
    BoardSession again(restarted);
    QByteArrayList read;
    connect(&again, &BoardSession::replyReady, [&read](const QByteArray &b) { read << b; });
    again.receive("#FRead-conf\r\n");
    QCOMPARE(read.size(), 1);
    // The file comes back as a single reply, framed by "#Start" and "#End" lines. Its content
    // already ends in CR LF, so "#End" follows on a line of its own.
    QVERIFY(read[0].startsWith("#Start\r\n{\"Usart1_BaudRate\":\"9600\",\"Usart2_BaudRate\":\"19200\""));
    QVERIFY(read[0].endsWith("}\r\n#End\r\n"));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBoardStorage)
#include "tst_boardstorage.moc"
