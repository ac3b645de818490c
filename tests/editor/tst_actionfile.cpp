/*
 * Checks how an action list turns into XML bytes and back, entirely in memory apart from reading a
 * fixture. ActionFile builds and parses the document, CommandFile is asked only for its refusals,
 * and ActionFileNames answers for file kinds, captions and dialog filters. walkContent() and
 * walk.kvx describe the same list, one in code and one in bytes, so parsing and building are each
 * checked against the other side. The slots share no state and can run in any order. Where a slot
 * has a partner ending in _data, Qt Test runs the partner first and then the slot once for each
 * row of its table.
 */
#include "editor/actionfile.h"
#include "editor/actionfilenames.h"
#include "editor/commandfile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

namespace {

// EDITOR_TEST_DATA has to be a string literal, because it is joined to "/" at compile time. qFatal
// aborts the whole run, so a missing file is reported as such and not as a puzzling mismatch
// against empty bytes.
QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(EDITOR_TEST_DATA "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// The text passed in must lie within GBK: an encoder puts a substitute in place of a character it
// has no code for, and the decoded result could then no longer equal the expected text.
QByteArray gbk(const QString &text)
{
    return QStringEncoder("GBK").encode(text);
}

// What walk.kvx holds: 32 colours, a panel with channel 2 at P1600 D100 and channel 3
// hidden at P1700 D-100, four rows, one of them Chinese text with XML's special signs.
ActionFile::Content walkContent()
{
    ActionFile::Content c;
    const char *names[] = {"Cornflowerblue", "Darkorchid", "Darkseagreen", "Lightskyblue"};
    // The channels form four blocks of eight: n = 9 gives (9 - 1) / 8 = 1, hence Darkorchid.
    // Channel 2 breaks the pattern with a numeric colour, so both spellings occur in the file.
    for (int n = 1; n <= 32; ++n)
        c.colorTexts.append(n == 2 ? QStringLiteral("#FF123456") : QString::fromLatin1(names[(n - 1) / 8]));
    QString pos;
    const int xs[] = {5, 108, 210, 312, 414, 516, 618, 720};
    const int ys[] = {5, 95, 185, 275};
    // The panel is a grid of eight columns and four rows. Channel 10 gives column (10 - 1) % 8 = 1
    // and row (10 - 1) / 8 = 1, so X108Y95; channel 2 comes out as #2SV1X108Y5P1600D100.
    for (int n = 1; n <= 32; ++n) {
        const int p = n == 2 ? 1600 : n == 3 ? 1700 : 1500;
        const int d = n == 2 ? 100 : n == 3 ? -100 : 0;
        pos += QStringLiteral("#%1SV%2X%3Y%4P%5D%6")
                   .arg(n)
                   .arg(n == 3 ? 0 : 1)
                   .arg(xs[(n - 1) % 8])
                   .arg(ys[(n - 1) / 8])
                   .arg(p)
                   .arg(d);
    }
    c.ServoPosition = pos;
    // The move row holds signed distances from each channel's reference, not pulses: P-35 means 35
    // below it. Turning them into pulses is not the parser's work, so these tests expect the
    // signed text back unchanged.
    c.commands = QStringList{"#1P+0#2P-35#3P+20T1000", "#MP3=0001", QStringLiteral("说明：左腿 <慢> & 停"),
                             "#Delay=5"};
    return c;
}

} // namespace

class TestActionFile final : public QObject
{
    Q_OBJECT

private slots:
    // A file in the exact stored form: GB2312 declaration, GBK bytes, CR LF.
    void fixtureOpens()
    {
        const ActionFile::Parsed parsed = ActionFile::parse(fixture("walk.kvx"), "walk.kvx");
        QVERIFY(!parsed.error);
        const ActionFile::Content expected = walkContent();
        QCOMPARE(parsed.content.ServoPosition, expected.ServoPosition);
        QCOMPARE(parsed.content.commands, expected.commands);
        QVERIFY(parsed.content.colorTexts.isEmpty()); // written, never read
    }

    // Declaration, indentation, escaping, line ends and bytes, all of them.
    void writtenBytesMatchTheFormat()
    {
        // The comparison with the fixture also covers the colours. The parser leaves them out of
        // its result, so a build-and-parse round trip would not notice a wrong one.
        const ActionFile::Built built = ActionFile::build(walkContent());
        QVERIFY(!built.error);
        QCOMPARE(built.bytes, fixture("walk.kvx"));
    }

    // An empty list and a list with one empty row must stay distinct. An empty Cmd element reads
    // back as a row, as handWrittenFileOpens() shows, so here the panel's Table1 has to be the
    // last element before the closing root tag.
    void emptyListWritesNoRows()
    {
        ActionFile::Content c = walkContent();
        c.commands.clear();
        const ActionFile::Built built = ActionFile::build(c);
        QVERIFY(built.bytes.endsWith("</Table1>\r\n</NewDataSet>\r\n"));
        const ActionFile::Parsed back = ActionFile::parse(built.bytes);
        QVERIFY(!back.error);
        QVERIFY(back.content.commands.isEmpty());
    }

    // The rows fix the order in which evidence about the encoding counts: a byte-order mark first,
    // then a GB2312 declaration if the bytes are valid GBK, and otherwise UTF-8 where it fits. In
    // the hand-edited row, 中 is E4 B8 AD in UTF-8; E4 B8 passes as a GBK pair, but AD followed by
    // "<" does not, which rules GBK out.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString han = QStringLiteral("<a>中文 體</a>");
        const QString e = QStringLiteral("<a>茅</a>");
        QTest::newRow("GB2312 declared, GBK bytes, beyond GB2312")
            << gbk("<?xml version=\"1.0\" encoding=\"GB2312\"?>" + han)
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + han;
        // GBK C3 A9 is also UTF-8 for "é": the declaration settles it.
        QTest::newRow("GBK bytes that are valid UTF-8")
            << gbk("<?xml version=\"1.0\" encoding=\"GB2312\"?>" + e)
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + e;
        QTest::newRow("UTF-8 declared, UTF-8 bytes")
            << ("<?xml version='1.0' encoding='UTF-8'?>" + han).toUtf8()
            << "<?xml version='1.0' encoding='UTF-8'?>" + han;
        QTest::newRow("no declaration, UTF-8") << han.toUtf8() << han;
        // With no declaration the bytes must decide. 中 is D6 D0 in GBK, and D0 cannot continue a
        // UTF-8 sequence begun by D6, so UTF-8 is ruled out.
        QTest::newRow("no declaration, GBK") << gbk(han) << han;
        // The mark EF BB BF outranks the declaration. The expected text starts at "<", so the mark
        // itself must be dropped and not passed on as a character.
        QTest::newRow("byte-order mark over the declaration")
            << "\xEF\xBB\xBF" + ("<?xml version=\"1.0\" encoding=\"GB2312\"?>" + e).toUtf8()
            << "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + e;
        // A hand edit saved as UTF-8 that kept the old declaration: not GBK, so UTF-8.
        QTest::newRow("UTF-8 bytes under GB2312, not valid GBK")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><a>中</a>").toUtf8()
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><a>中</a>");
        // A name no codec answers to must not stop the decoding; the bytes are valid UTF-8 and are
        // read as that.
        QTest::newRow("unknown encoding name")
            << ("<?xml version=\"1.0\" encoding=\"bogus\"?>" + han).toUtf8()
            << "<?xml version=\"1.0\" encoding=\"bogus\"?>" + han;
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(ActionFile::decode(bytes), text);
    }

    // A hand-written file: UTF-8, its own declaration, LF, no indentation, extra parts.
    void handWrittenFileOpens()
    {
        // Each Table1 tests one leniency: the unknown Note is skipped, the ID numbers need not
        // start at 01, a row with an ID but no Cmd adds nothing, and a second ServoPosition does
        // not replace the first.
        const QByteArray bytes =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!-- written by hand -->\n"
                           "<NewDataSet><Note>skipped</Note>"
                           "<Table1><ServoPosition>#1SV1X5Y5P1500D0</ServoPosition></Table1>"
                           "<Table1><ID>07</ID><Cmd>#1P+5T100</Cmd></Table1>"
                           "<Table1><ID>08</ID></Table1>"
                           "<Table1><Cmd>步 &amp; <b>粗</b></Cmd><Extra><Cmd>deeper</Cmd></Extra></Table1>"
                           "<Table1><ServoPosition>#1SV1X5Y5P900D0</ServoPosition></Table1>"
                           "<Table1><Cmd/></Table1>"
                           "</NewDataSet>\n")
                .toUtf8();
        const ActionFile::Parsed parsed = ActionFile::parse(bytes);
        QVERIFY(!parsed.error);
        QCOMPARE(parsed.content.ServoPosition, QStringLiteral("#1SV1X5Y5P1500D0")); // the first
        // Three rows result. Text inside the nested b element joins its Cmd, the Cmd below Extra
        // is too deep to count, and the empty Cmd element still gives an empty row, so blank lines
        // in a list survive.
        QCOMPARE(parsed.content.commands, (QStringList{"#1P+5T100", QStringLiteral("步 & 粗"), QString()}));
    }

    // Plain ASCII is read straight from the bytes; a name Qt does not know must not
    // make it a damaged file.
    void unknownEncodingNameOpens()
    {
        const ActionFile::Parsed parsed = ActionFile::parse(
            "<?xml version=\"1.0\" encoding=\"x-unknown\"?><NewDataSet><Table1><Cmd>#1P+0T1</Cmd>"
            "</Table1></NewDataSet>");
        QVERIFY(!parsed.error);
        QCOMPARE(parsed.content.commands, QStringList{"#1P+0T1"});
    }

    // These inputs fail at different depths: no document at all, plain command text, a well-formed
    // document with another root, a missing end tag, mismatched tags, and content after a complete
    // root. The last one is noticed only if the parser reads on past the root's end.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not XML") << QByteArray("#1P1500T1000\r\n#2P1500T1000\r\n");
        QTest::newRow("wrong root") << QByteArray(
            "<?xml version=\"1.0\"?><DataSet><Table1><Cmd>#1P+0T1</Cmd></Table1></DataSet>");
        QTest::newRow("cut off") << QByteArray("<NewDataSet><Table1><Cmd>#1P+0T1</Cmd></Table1>");
        QTest::newRow("broken inside")
            << QByteArray("<NewDataSet><Table1><Cmd>#1P+0T1</Table1></NewDataSet>");
        QTest::newRow("junk after the root") << QByteArray("<NewDataSet></NewDataSet><x>");
    }

    // Not "an empty list without a word": the reader says the file is no action file.
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        const ActionFile::Parsed parsed = ActionFile::parse(bytes, "/tmp/x.kvx");
        QVERIFY(parsed.error);
        QCOMPARE(parsed.error->key, QStringLiteral("Tmain.NotActionFile"));
        QCOMPARE(parsed.error->args, QStringList{"/tmp/x.kvx"});
        QVERIFY(!parsed.parserMessage.isEmpty());
        // Rows read before the error must be dropped too. In the "cut off" case a whole Cmd has
        // already been read when the missing root end is found, and a half-loaded list must not
        // reach the caller.
        QVERIFY(parsed.content.commands.isEmpty());
    }

    // The expected arguments are the row number as shown to the user, counted from one with two
    // digits, and then the offending characters. Printable ones appear as themselves; control
    // characters and lone surrogates appear as U+ codes, separated by a blank when there are
    // several.
    void unsavableRow_data()
    {
        QTest::addColumn<bool>("actionFile");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("args");
        const QString emoji = QStringLiteral("走 😀");
        QTest::newRow("kvx: no GBK code")
            << true << emoji << "Tmain.LineNotSavable" << QStringList{"02", QStringLiteral("😀")};
        QTest::newRow("txt: no GBK code")
            << false << emoji << "Tmain.LineNotSavable" << QStringList{"02", QStringLiteral("😀")};
        // The literal is split after \x01 because a hex escape takes every hex digit that follows:
        // "\x01b" would be the single character 0x1B.
        QTest::newRow("kvx: control character") << true
                                                << "a\x01"
                                                   "b"
                                                << "Tmain.LineNotSavable" << QStringList{"02", "U+0001"};
        QTest::newRow("kvx: line break") << true << "a\r\nb"
                                         << "Tmain.LineNotSavable" << QStringList{"02", "U+000D U+000A"};
        QTest::newRow("txt: line break") << false << "a\nb"
                                         << "Tmain.LineNotSavable" << QStringList{"02", "U+000A"};
        QTest::newRow("kvx: lone surrogate")
            << true << QString(QChar(0xD800)) << "Tmain.LineNotSavable" << QStringList{"02", "U+D800"};
        // 茅 has a GBK code, C3 A9, but those bytes are also valid UTF-8 for "é". A command file
        // has no declaration to settle it and the other rows are ASCII, so the row would come back
        // changed. There is no bad character to name, hence the single argument.
        QTest::newRow("txt: GBK that reads back as UTF-8")
            << false << QStringLiteral("茅") << "Tmain.LineNotRereadable" << QStringList{"02"};
    }

    // Refused before anything is written, naming the row, never stored as "?".
    void unsavableRow()
    {
        QFETCH(bool, actionFile);
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(QStringList, args);
        // The row under test sits between two good ones, so a wrong index cannot pass by accident
        // as the first or last row.
        const QStringList rows{"#1P1500T100", line, "#2P1500T100"};
        std::optional<FileError> error;
        if (actionFile) {
            ActionFile::Content c = walkContent();
            c.commands = rows;
            error = ActionFile::build(c).error;
        } else {
            error = CommandFile::build(rows).error;
        }
        QVERIFY(error);
        QCOMPARE(error->key, key);
        QCOMPARE(error->args, args);
        // The error carries the position twice: row counts from zero for code, while the text
        // argument "02" counts from one for people.
        QCOMPARE(error->row, 1);
    }

    // What a command file cannot keep apart, the action file's declaration can.
    void gbkThatLooksLikeUtf8RoundTripsInAnActionFile()
    {
        // Same character as the refused txt row above. It passes here because the written GB2312
        // declaration makes the reader take C3 A9 as GBK.
        ActionFile::Content c = walkContent();
        c.commands = QStringList{QStringLiteral("茅")};
        const ActionFile::Built built = ActionFile::build(c);
        QVERIFY(!built.error);
        QCOMPARE(ActionFile::parse(built.bytes).content.commands, c.commands);
    }

    // Only the last extension of the last path part counts, in either case, and it must match in
    // full. That is why walk.kvx.bak, walk.kvx1 and a folder called a.kvx give false.
    void isActionFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("action");
        QTest::newRow("kvx") << "/home/u/walk.kvx" << true;
        QTest::newRow("upper case") << "/home/u/WALK.KVX" << true;
        QTest::newRow("update's temporary copy") << "/home/u/walk.~tmp" << true;
        QTest::newRow("temporary, upper case") << "walk.~TMP" << true;
        QTest::newRow("txt") << "/home/u/walk.txt" << false;
        QTest::newRow("kvx in a folder name") << "/home/u/a.kvx/walk.txt" << false;
        QTest::newRow("kvx in a folder name, no extension") << "/home/u/a.kvx/walk" << false;
        QTest::newRow("longer extension") << "walk.kvx1" << false;
        QTest::newRow("kvx further in") << "walk.kvx.bak" << false;
        QTest::newRow("no extension") << "walk" << false;
    }

    void isActionFileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, action);
        QCOMPARE(ActionFileNames::isActionFileName(name), action);
    }

    // An edited list puts "*" in front of the whole caption, even when there is no file name. The
    // " - " separator appears only together with a name.
    void caption_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no file") << "" << false << "KORVAND V9.5.0.0";
        QTest::newRow("no file, edited") << "" << true << "*KORVAND V9.5.0.0";
        QTest::newRow("file") << "/home/u/walk.kvx" << false << "/home/u/walk.kvx - KORVAND V9.5.0.0";
        QTest::newRow("file, edited") << "/home/u/walk.kvx" << true << "*/home/u/walk.kvx - KORVAND V9.5.0.0";
    }

    void caption()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, modified);
        QFETCH(QString, caption);
        const QString main = ActionFileNames::maincaption(u"9.5.0.0");
        QCOMPARE(main, QStringLiteral("KORVAND V9.5.0.0"));
        QCOMPARE(ActionFileNames::caption(fileName, main, modified), caption);
    }

    // The named kind, then the patterns Qt reads; the suffix follows the pattern.
    void dialogFilters()
    {
        const QString action = ActionFileNames::actionFilesFilter(QStringLiteral("配置文件"));
        const QString command = ActionFileNames::commandFilesFilter(QStringLiteral("Command files"));
        QCOMPARE(action, QStringLiteral("配置文件 (*.kvx)"));
        QCOMPARE(command, QStringLiteral("Command files (*.txt)"));
        // defaultSuffix() gets the complete filter text, not a kind, and must find the suffix in
        // the pattern whatever the translated label before it says: "配置文件 (*.kvx)" gives "kvx".
        QCOMPARE(ActionFileNames::defaultSuffix(action), QStringLiteral("kvx"));
        QCOMPARE(ActionFileNames::defaultSuffix(command), QStringLiteral("txt"));
        QCOMPARE(ActionFileNames::listFilesFilter(QStringLiteral("All")), QStringLiteral("All (*.kvx *.txt)"));
    }
};

// No application object is created, so code reached from these slots must not depend on one.
QTEST_APPLESS_MAIN(TestActionFile)
#include "tst_actionfile.moc"
