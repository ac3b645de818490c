/*
 * Passes hand-written XML to UpdateList::ParseUpdateList and compares the fields of the
 * TUpdateInfo it returns. A size or hash that cannot be used reads as -1 or empty while the rest
 * of its entry is kept, but a document that is not well formed yields neither version nor files.
 * The parser works on bytes alone, so these tests need no server, key or application object.
 */
#include "update/updatelist.h"

#include <QStringEncoder>
#include <QTest>

class TestUpdateList final : public QObject
{
    Q_OBJECT

    static QByteArray hexOf(char c) { return QByteArray(64, c); }

private slots:
    void readsVersionMessageAndFiles()
    {
        // The root's name does not matter and the unknown element is passed over. The address has
        // blanks and a tab around it, which must be trimmed off.
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<Anything>\n"
                               "  <Version>9.5.0.1</Version>\n"
                               "  <Message>First line\nSecond line</Message>\n"
                               "  <Other>ignored</Other>\n"
                               "  <FileList>\n"
                               "    <File><FileURL>  https://x.example/a \t</FileURL><FileSize>25000</FileSize>"
                               "<FileSHA256>"
                               + hexOf('a')
                               + "</FileSHA256></File>\n"
                                 "  </FileList>\n</Anything>\n";
        const TUpdateInfo info = UpdateList::ParseUpdateList(xml);
        QCOMPARE(info.Version, QStringLiteral("9.5.0.1"));
        QCOMPARE(info.UpdateMsg, QStringLiteral("First line\nSecond line"));
        QCOMPARE(info.FileIndex, -1);
        QCOMPARE(info.FileList.size(), 1);
        QCOMPARE(info.FileList[0].FileURL, QStringLiteral("https://x.example/a"));
        QCOMPARE(info.FileList[0].FileSize, 25000);
        // Two hex digits make one byte, so 64 times the digit a becomes 32 bytes of 0xAA.
        QCOMPARE(info.FileList[0].FileSHA256, QByteArray(32, '\xAA'));
    }

    void fileEntriesInAnyLetterCase()
    {
        // Two of the three entries count: file and FILE differ only in letter case, while Files is
        // another name and is skipped. The order of the list is kept.
        const QByteArray xml = "<Root><Version>1</Version><FileList>"
                               "<file><FileURL>http://a/1</FileURL></file>"
                               "<FILE><FileURL>http://a/2</FileURL></FILE>"
                               "<Files><FileURL>http://a/3</FileURL></Files>"
                               "</FileList></Root>";
        const TUpdateInfo info = UpdateList::ParseUpdateList(xml);
        QCOMPARE(info.FileList.size(), 2);
        QCOMPARE(info.FileList[0].FileURL, QStringLiteral("http://a/1"));
        QCOMPARE(info.FileList[1].FileURL, QStringLiteral("http://a/2"));
        // No size or hash given: the entry says so, it cannot be installed.
        QCOMPARE(info.FileList[0].FileSize, -1);
        QVERIFY(info.FileList[0].FileSHA256.isEmpty());
    }

    void unusableSizeOrHash_data()
    {
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<QByteArray>("hash");
        QTest::addColumn<qint64>("expectedSize");
        QTest::addColumn<bool>("hashKept");
        // Size and hash are judged separately: the bad size becomes -1, not -5, and the good hash
        // beside it stays.
        QTest::newRow("negative size") << QByteArray("-5") << hexOf('0') << qint64(-1) << true;
        QTest::newRow("size with a word") << QByteArray("12kB") << hexOf('0') << qint64(-1) << true;
        QTest::newRow("short hash") << QByteArray("12") << QByteArray(63, 'a') << qint64(12) << false;
        // QByteArray::fromHex skips characters that are not hex and accepts an odd number of
        // digits, so both this row and the one above would still decode to 32 bytes. The text must
        // be checked before it is decoded.
        QTest::newRow("hash not hex") << QByteArray("12") << QByteArray(63, 'a') + 'g' << qint64(12) << false;
        // Blanks around the size are trimmed, and upper-case digits are as good as lower-case
        // ones.
        QTest::newRow("upper-case hash") << QByteArray(" 12 ") << hexOf('F') << qint64(12) << true;
    }
    void unusableSizeOrHash()
    {
        QFETCH(QByteArray, size);
        QFETCH(QByteArray, hash);
        QFETCH(qint64, expectedSize);
        QFETCH(bool, hashKept);
        const QByteArray xml = "<R><FileList><File><FileSize>" + size + "</FileSize><FileSHA256>" + hash
                               + "</FileSHA256></File></FileList></R>";
        const TUpdateInfo info = UpdateList::ParseUpdateList(xml);
        QCOMPARE(info.FileList.size(), 1);
        QCOMPARE(info.FileList[0].FileSize, expectedSize);
        // The hash is either whole at 32 bytes or empty, with nothing in between.
        QCOMPARE(info.FileList[0].FileSHA256.size(), hashKept ? 32 : 0);
    }

    void brokenOrEmptyListsReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not XML") << QByteArray("Version=9.9.9.9");
        // The version stands complete before the break, yet it must be dropped too: a list that
        // was cut off is not used in part.
        QTest::newRow("broken tail") << QByteArray("<R><Version>9.9.9.9</Version><FileList>");
        QTest::newRow("mismatched tags") << QByteArray("<R><Version>9.9.9.9</Versio></R>");
    }
    void brokenOrEmptyListsReadAsEmpty()
    {
        QFETCH(QByteArray, xml);
        const TUpdateInfo info = UpdateList::ParseUpdateList(xml);
        // An empty version is never taken as newer, so such a list cannot offer an upgrade.
        QVERIFY(info.Version.isEmpty());
        QVERIFY(info.FileList.isEmpty());
    }

    void missingElementsAreEmpty()
    {
        // Elements left out are no error: the version is still read, and the rest stays empty.
        const TUpdateInfo info = UpdateList::ParseUpdateList("<R><Version>2.0</Version></R>");
        QCOMPARE(info.Version, QStringLiteral("2.0"));
        QVERIFY(info.UpdateMsg.isEmpty());
        QVERIFY(info.FileList.isEmpty());
    }

    // The declared encoding is not looked at: GBK and UTF-8 notes both read.
    void chineseNotesInGbkOrUtf8()
    {
        // The same notes are sent in two encodings under the same GB2312 declaration, so the
        // parser has to tell them apart by their bytes.
        const QString notes = QStringLiteral("修复了下载问题");
        QStringEncoder gbk("GBK");
        const QByteArray inGbk = "<?xml version=\"1.0\" encoding=\"GB2312\"?><R><Message>" + QByteArray(gbk.encode(notes))
                                 + "</Message></R>";
        QCOMPARE(UpdateList::ParseUpdateList(inGbk).UpdateMsg, notes);
        const QByteArray inUtf8 = "<?xml version=\"1.0\" encoding=\"GB2312\"?><R><Message>" + notes.toUtf8()
                                  + "</Message></R>";
        QCOMPARE(UpdateList::ParseUpdateList(inUtf8).UpdateMsg, notes);
    }
};

QTEST_APPLESS_MAIN(TestUpdateList)
#include "tst_updatelist.moc"
