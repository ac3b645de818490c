// The board's file list as text, and the rules for board file names.
#include "storage/boardfilelist.h"
#include "storage/boardfilemodel.h"
#include "storage/boardfilenames.h"

#include <QTest>

using Status = BoardFileList::Status;
// The test table keeps its cells as QVariant, so the status needs a meta type to serve as a
// column.
Q_DECLARE_METATYPE(BoardFileList::Status)

class TestBoardFileList final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<qint64>>("sizes");
        const QString two = QStringLiteral(R"({"FileList":[{"name":"1.txt","size":120},{"name":"2.txt","size":96}]})");
        QTest::newRow("two files with the line end") << two + "\r\n" << Status::Ok << QStringList{"1.txt", "2.txt"}
                                                     << QList<qint64>{120, 96};
        // The text after the first line end would make the whole invalid JSON, so this passes only
        // if the parser stops there.
        QTest::newRow("what follows the line end is not read")
            << two + "\r\nAGF\r\n" << Status::Ok << QStringList{"1.txt", "2.txt"} << QList<qint64>{120, 96};
        QTest::newRow("blanks around") << "  { \"FileList\" : [ ] }  \r\n" << Status::Ok << QStringList{}
                                       << QList<qint64>{};
        // In the raw literal \r\n is a JSON escape of four characters, not a real line break, so
        // the text is not cut there. Decoding turns it into a real CR LF in the name, as the
        // expected value has it.
        QTest::newRow("escaped line break in a name is kept")
            << R"({"FileList":[{"name":"x\r\n#Format","size":1}]})" << Status::Ok << QStringList{"x\r\n#Format"}
            << QList<qint64>{1};
        QTest::newRow("not JSON") << "Name:1.txt Size:12\r\n" << Status::NotJson << QStringList{} << QList<qint64>{};
        // The object behind the junk is valid, but the parser must not go looking for it.
        QTest::newRow("junk before the object") << "xx" + two << Status::NotJson << QStringList{} << QList<qint64>{};
        // This is well-formed JSON, yet it counts as NotJson: Invalid is kept for an object whose
        // content has the wrong shape, as in the rows below.
        QTest::newRow("an array, not an object") << "[1,2]" << Status::NotJson << QStringList{} << QList<qint64>{};
        QTest::newRow("no FileList") << R"({"Files":[]})" << Status::Invalid << QStringList{} << QList<qint64>{};
        QTest::newRow("FileList not an array") << R"({"FileList":{}})" << Status::Invalid << QStringList{}
                                               << QList<qint64>{};
        QTest::newRow("name not a string") << R"({"FileList":[{"name":1,"size":1}]})" << Status::Invalid
                                           << QStringList{} << QList<qint64>{};
        // A fraction is refused, not rounded to 1 or 2, and one bad entry leaves no files in the
        // result.
        QTest::newRow("size not an integer") << R"({"FileList":[{"name":"a","size":1.5}]})" << Status::Invalid
                                             << QStringList{} << QList<qint64>{};
        QTest::newRow("size a string") << R"({"FileList":[{"name":"a","size":"1"}]})" << Status::Invalid
                                       << QStringList{} << QList<qint64>{};
        QTest::newRow("element not an object") << R"({"FileList":["a"]})" << Status::Invalid << QStringList{}
                                               << QList<qint64>{};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Status, status);
        QFETCH(QStringList, names);
        QFETCH(QList<qint64>, sizes);
        const BoardFileList::Result r = BoardFileList::parse(text);
        QCOMPARE(r.status, status);
        QStringList gotNames;
        QList<qint64> gotSizes;
        // Names and sizes are split into two lists so that a failed comparison tells which of them
        // differs.
        for (const BoardFile &f : r.files) {
            gotNames << f.name;
            gotSizes << f.size;
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotSizes, sizes);
    }

    void storedFormIsCompactAndReadsBack()
    {
        // The exact text is compared, so the order of the keys and the absence of blanks are part
        // of the stored form.
        QCOMPARE(BoardFileList::stored({{"a.txt", 10}, {"b.txt", 20}}),
                 QStringLiteral(R"({"FileList":[{"name":"a.txt","size":10},{"name":"b.txt","size":20}]})"));
        QCOMPARE(BoardFileList::stored({}), QStringLiteral(R"({"FileList":[]})"));
        // Names that would break a hand-built text read back unchanged.
        const QList<BoardFile> odd{{QStringLiteral("q\"uote\\.txt"), 1}, {QStringLiteral("x\r\n#Format"), 2},
                                   {QStringLiteral("动作.txt"), 3}};
        // The line end is added because stored() writes none, while a reply from the board carries
        // one.
        const BoardFileList::Result back = BoardFileList::parse(BoardFileList::stored(odd) + "\r\n");
        QCOMPARE(back.status, Status::Ok);
        QCOMPARE(back.files, odd);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "3.txt" << true << "3.txt" << "3";
        QTest::newRow("chinese and blanks") << "动作 1.txt" << true << "动作 1.txt" << "动作 1";
        // Only one extension is removed: "a.txt.txt" gives "a.txt", not "a".
        QTest::newRow("only the final .txt goes from the base") << "a.txt.txt" << true << "a.txt.txt" << "a.txt";
        QTest::newRow("no .txt at the end") << "conf" << true << "conf" << "conf";
        // Only the shown form is escaped; the base keeps the real CR LF, so it must not be taken
        // for a cleaned name.
        QTest::newRow("CR LF") << "x\r\n#Format" << false << "x\\r\\n#Format" << "x\r\n#Format";
        // Tab has a short escape of its own, while the other control characters appear as \x and
        // two hex digits.
        QTest::newRow("other control") << QStringLiteral("a\x01\tb\x7f") << false << "a\\x01\\tb\\x7f"
                                       << QStringLiteral("a\x01\tb\x7f");
        // Built from the code point because \x85 in a plain literal would be a single byte, which
        // is not valid UTF-8.
        QTest::newRow("C1 control") << QString(QChar(0x85)) << false << "\\x85" << QString(QChar(0x85));
        // The name holds a real backslash and the letter r. Doubling the backslash keeps it apart
        // from a carriage return, which is shown as \r.
        QTest::newRow("backslash shown doubled") << "a\\r" << true << "a\\\\r" << "a\\r";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QFETCH(QString, shown);
        QFETCH(QString, base);
        QCOMPARE(BoardFileNames::isSafe(name), safe);
        QCOMPARE(BoardFileNames::display(name), shown);
        QCOMPARE(BoardFileNames::base(name), base);

        // The same name goes through the model: the cell shows the escaped form, while file() must
        // return the raw name, since that is the one the board knows.
        BoardFileModel model;
        model.setFiles({{name, 7}});
        QCOMPARE(model.data(model.index(0, BoardFileModel::colfilename)).toString(), shown);
        QCOMPARE(model.data(model.index(0, BoardFileModel::colfilesize)).toString(), QStringLiteral("7"));
        QCOMPARE(model.file(0).name, name);
    }
};

// The model is read directly through data(), with no view, so the test needs no GUI application.
QTEST_GUILESS_MAIN(TestBoardFileList)
#include "tst_boardfilelist.moc"
