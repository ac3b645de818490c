// The board storage replies as the dispatcher sees them: chunk by chunk, with the
// flags that the sending operations set.
#include "link/corebranches.h"
#include "link/receivedispatcher.h"
#include "storage/downloadbranches.h"
#include "link/markerbranch.h"
#include "storage/filebranches.h"

#include <QTest>

namespace {

// Wires the dispatcher to branches whose callbacks append a word to events, so a test sees both
// which branch fired and in what order. The callbacks capture this, so a Fixture must stay where
// it was built and not be copied or moved.
struct Fixture
{
    ReceiveDispatcher d;
    QStringList events;
    // The file read takes its time from here through nowMs, so time stands still unless a test
    // sets this value.
    qint64 clock = 0;

    Fixture()
    {
        // The returned callback keeps the bare pointer and not a copy of the text, so what must
        // outlive the fixture; the string literals used below do.
        const auto note = [this](const char *what) { return [this, what] { events << QString::fromLatin1(what); }; };
        FileReadBranch::Hooks read;
        read.started = note("start");
        // Lines are joined with a bar, so an empty line stays visible as two bars in a row: "a",
        // "", "b" is recorded as read:a||b.
        read.read = [this](const QStringList &lines) { events << u"read:"_qs + lines.join(u'|'); };
        read.timedOut = note("read timeout");
        read.tooLarge = note("too large");
        read.nowMs = [this] { return clock; };
        d.addBranch(std::make_unique<FileReadBranch>(std::move(read)));
        d.addBranch(std::make_unique<FileReadGateBranch>());
        d.addBranch(std::make_unique<DownloadRowBranch>(note("row")));
        d.addBranch(std::make_unique<DownloadStoredBranch>([this](const QString &n) { events << u"stored:"_qs + n; }));
        d.addBranch(std::make_unique<MarkerBranch>(DispatchStep::FileDeleted, u"FDel+OK"_qs, note("deleted")));
        d.addBranch(std::make_unique<MarkerBranch>(DispatchStep::FormatStarted, u"Format+Start"_qs, note("format start")));
        d.addBranch(std::make_unique<MarkerBranch>(DispatchStep::ActionGroupFinished, u"AGF"_qs, note("agf")));
        d.addBranch(std::make_unique<MarkerBranch>(DispatchStep::FileRenamed, u"File.Rename+OK"_qs, note("renamed")));
        d.addBranch(std::make_unique<MarkerBranch>(DispatchStep::OfflineEnabled, u"Enable+OK"_qs, note("enabled")));
        d.addBranch(std::make_unique<MarkerBranch>(DispatchStep::FormatDone, u"Format+OK"_qs, note("format done")));
        d.addBranch(std::make_unique<MarkerBranch>(DispatchStep::OfflineDisabled, u"Disable+OK"_qs, note("disabled")));
        d.addBranch(std::make_unique<LineFileListBranch>(note("lines arriving")));
        // The text is trimmed before it is recorded, so the expected events carry the list without
        // its line end.
        d.addBranch(
            std::make_unique<FileListLineBranch>([this](const QString &t) { events << u"list:"_qs + t.trimmed(); }));
        d.addBranch(std::make_unique<JsonFileListBranch>(note("empty list")));
        // This branch takes no callback, so its work never shows in events and can be judged only
        // by what is left in the receive buffer.
        d.addBranch(std::make_unique<LineEndBranch>());
    }
};

// The rows that split this list at 20 characters cut it right after "name", so the second read
// begins with the colon before 1.txt.
const QString kList = QStringLiteral(R"({"FileList":[{"name":"1.txt","size":120},{"name":"2.txt","size":96}]})");

} // namespace

class TestStorageReplies final : public QObject
{
    Q_OBJECT

private slots:
    // flags: D = DownStart, L = readfilelist, R = Freadbtn.
    void replies_data()
    {
        // Each row sets the flags, feeds its chunks one tick at a time, then compares the events
        // in order and the text still in the buffer. The left column matters because text that no
        // branch takes stays there and would stand before the next read.
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("left");

        QTest::newRow("A as the last character asks for a row") << "D" << QStringList{"A"} << QStringList{"row"} << "";
        QTest::newRow("A with more after it is no request") << "D" << QStringList{"Ax"} << QStringList{} << "Ax";
        // The first A is consumed by its own tick. If it stayed, the buffer would hold AA and left
        // would not be empty.
        QTest::newRow("A then more in the next read") << "D" << QStringList{"A", "A"} << QStringList{"row", "row"} << "";
        QTest::newRow("A without a download stays") << "" << QStringList{"A"} << QStringList{} << "A";
        // Leading zeros are dropped from the reported number, so 0012 gives 12, while the inner
        // and final zeros of other numbers have to survive.
        QTest::newRow("stored 0012") << "" << QStringList{"Down+OK+0012\r\n"} << QStringList{"stored:12"} << "";
        QTest::newRow("stored 0123") << "" << QStringList{"Down+OK+0123\r\n"} << QStringList{"stored:123"} << "";
        QTest::newRow("stored 1234") << "" << QStringList{"Down+OK+1234\r\n"} << QStringList{"stored:1234"} << "";
        QTest::newRow("stored 0001") << "" << QStringList{"Down+OK+0001\r\n"} << QStringList{"stored:1"} << "";
        // Dropping zeros must stop at the last digit: 0000 is reported as 0, not as an empty text,
        // which is what the row without digits gives.
        QTest::newRow("stored 0000") << "" << QStringList{"Down+OK+0000\r\n"} << QStringList{"stored:0"} << "";
        QTest::newRow("stored without digits") << "" << QStringList{"Down+OK+x\r\n"} << QStringList{"stored:"} << "";
        // After the first read the buffer already holds the marker and two digits. Acting on them
        // would report 0 instead of 4, so the branch has to wait for the line end.
        QTest::newRow("stored split over reads waits for its line end")
            << "" << QStringList{"Down+OK+00", "04\r\n"} << QStringList{"stored:4"} << "";
        // With the marker twice in a line, the number is the one after the last marker; reading
        // after the first would find no digits.
        QTest::newRow("stored after a cut reply on the same line")
            << "" << QStringList{"Down+OK+Down+OK+0004\r\n"} << QStringList{"stored:4"} << "";
        QTest::newRow("list after a request") << "L" << QStringList{kList + "\r\n"} << QStringList{"list:" + kList} << "";
        // The JSON is complete after the second read and its line end comes in the third, yet a
        // single event is expected.
        QTest::newRow("list split over reads is read once")
            << "L" << QStringList{kList.left(20), kList.mid(20), "\r\n"} << QStringList{"list:" + kList} << "";
        // The junk contains an opening brace, so the list cannot be taken to start at the first
        // brace in the buffer. fromLatin1 turns the byte A3 into one character instead of decoding
        // it as UTF-8.
        QTest::newRow("junk or a cut reply before the list is not part of it")
            << "L" << QStringList{QString::fromLatin1("\x01\xA3x{q Down+OK") + kList + "\r\n"}
            << QStringList{"list:" + kList} << "";
        // File names may hold any marker; the list is read whole and the replies around it
        // still reach their own branches.
        const QString marked = QStringLiteral(
            R"({"FileList":[{"name":"MAGFIELD.txt","size":1},{"name":"Key=FDel+OK#Veri+Down+OK+.txt","size":2}]})");
        QTest::newRow("names holding reply markers") << "L" << QStringList{marked + "\r\n"} << QStringList{"list:" + marked}
                                                     << "";
        // The cuts fall after "MAGFIELD." and after "Key=FDel+OK#Veri". The first read thus holds
        // a whole AGF and the second a whole FDel+OK, and neither may fire while the list is still
        // incomplete.
        QTest::newRow("names holding markers, split inside a name")
            << "L" << QStringList{marked.left(31), marked.mid(31, 40), marked.mid(71) + "\r\n"}
            << QStringList{"list:" + marked} << "";
        // Both the list and the delete reply are cut: the second read ends the list and begins
        // FDel+O, and the third brings the K. The events must still come in the order in which the
        // board sent the replies.
        QTest::newRow("replies before and after the list")
            << "L" << QStringList{"AGF\r\n" + marked.left(20), marked.mid(20) + "\r\nFDel+O", "K\r\n"}
            << QStringList{"agf", "list:" + marked, "deleted"} << "";
        // A reply whose beginning follows another line in the same read waits for its end.
        QTest::newRow("stored begun after a junk line")
            << "" << QStringList{"junk\r\nDown+OK+00", "04\r\n"} << QStringList{"stored:4"} << "";
        // The line is removed without an event, so an unrequested list does not stay in front of
        // later replies.
        QTest::newRow("list without a request is dropped") << "" << QStringList{kList + "\r\n"} << QStringList{} << "";
        QTest::newRow("no files") << "L" << QStringList{"#\r\n"} << QStringList{"empty list"} << "";
        QTest::newRow("list in line form empties the grid only")
            << "L" << QStringList{"Name:1.txt Size:120\r\n"} << QStringList{"lines arriving"} << "";
        // The event comes from the first read; the line end that follows must neither fire it
        // again nor remain in the buffer.
        QTest::newRow("delete fires without its line end, the tail goes later")
            << "" << QStringList{"FDel+OK", "\r\n"} << QStringList{"deleted"} << "";
        QTest::newRow("format, run, rename, offline")
            << "" << QStringList{"Format+Start\r\n", "AGF\r\n", "File.Rename+OK\r\n", "Enable+OK\r\n", "Format+OK\r\n",
                                 "Disable+OK\r\n"}
            << QStringList{"format start", "agf", "renamed", "enabled", "format done", "disabled"} << "";
        QTest::newRow("read block with an empty line")
            << "R" << QStringList{"#Start\r\n#1P1500T1000\r\n\r\n#2P1600T500\r\n#End\r\n"}
            << QStringList{"start", "read:#1P1500T1000||#2P1600T500"} << "";
        // While a file is being read, text that looks like a reply counts as content: Down+OK+0004
        // appears among the lines and no stored:4 is recorded.
        QTest::newRow("read holds other replies back until its end")
            << "R" << QStringList{"#Start\r\n#1P1500T1000\r\nDown+OK+0004\r\n", "#Veri+x\r\n#End\r\n"}
            << QStringList{"start", "read:#1P1500T1000|Down+OK+0004|#Veri+x"} << "";
        // Both markers and the content line are cut. The pieces ab and c must come back as the
        // single line abc, not as two lines.
        QTest::newRow("read with its markers split over reads")
            << "R" << QStringList{"#Sta", "rt\r\nab", "c\r\n#En", "d\r\n"} << QStringList{"start", "read:abc"} << "";
        QTest::newRow("junk before the read is not part of the file")
            << "R" << QStringList{"noise\r\n#Start\r\nabc\r\n#End\r\n"} << QStringList{"start", "read:abc"} << "";
        QTest::newRow("a #Start line in the file is content")
            << "R" << QStringList{"#Start\r\nabc\r\n", "#Start\r\ndef\r\n#End\r\n"}
            << QStringList{"start", "read:abc|#Start|def"} << "";
        // Everything arrives in one tick, so the dispatcher has to go on with the rest of the
        // buffer after the read has ended, without waiting for more data.
        QTest::newRow("the reply after #End is handled, not read")
            << "R" << QStringList{"#Start\r\nabc\r\n#End\r\nFDel+OK\r\n"} << QStringList{"start", "read:abc", "deleted"}
            << "";
    }
    void replies()
    {
        QFETCH(QString, flags);
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, events);
        QFETCH(QString, left);
        Fixture f;
        // This is a reference to the dispatcher's own state, so the flags set here steer the ticks
        // and the checks below see what the branches changed.
        ReceiveState &s = f.d.state();
        s.DownStart = flags.contains(u'D');
        s.readfilelist = flags.contains(u'L');
        s.Freadbtn = flags.contains(u'R');
        for (const QString &chunk : chunks)
            f.d.tick(chunk);
        QCOMPARE(f.events, events);
        QCOMPARE(s.usbrxdata, left);
        // This holds for the whole table: rows with R contain an #End line that finishes the read,
        // and the others never set the flag.
        QVERIFY(!s.Freadbtn);
        // Fails just when a row asked for a list and the request is still pending after its last
        // chunk.
        if (s.readfilelist)
            QVERIFY(!flags.contains(u'L')); // a request ends at its line end
    }

    void readThatNeverEndsTimesOutAfterSilence()
    {
        // Data arrives at 0 and at 9500 ms. The tick at 19000 is 9500 ms after the last data and
        // must not end the read; the one at 19500 is 10000 ms after it and must. Counted from the
        // start, 19000 would already be too late.
        Fixture f;
        ReceiveState &s = f.d.state();
        s.Freadbtn = true;
        f.d.tick(u"#Start\r\npart"_qs);
        f.clock = 9000;
        // An empty tick brings no data and just lets the read look at the clock, so it must not
        // restart the wait.
        f.d.tick(QString());
        f.clock = 9500;
        f.d.tick(u"ial"_qs); // new data restarts the wait
        f.clock = 19000;
        f.d.tick(QString());
        QVERIFY(s.Freadbtn);
        QCOMPARE(f.events, QStringList{"start"});
        f.clock = 19500;
        f.d.tick(QString());
        QVERIFY(!s.Freadbtn);
        // The unfinished text is thrown away with the read; otherwise the next reply would be
        // appended to "partial".
        QVERIFY(s.usbrxdata.isEmpty());
        QCOMPARE(f.events, QStringList({"start", "read timeout"}));
        // Replies are handled again.
        f.d.tick(u"Down+OK+0004\r\n"_qs);
        QCOMPARE(f.events.constLast(), u"stored:4"_qs);
    }

    // A board that keeps sending never falls silent: the size bound ends the read.
    void readThatOutgrowsAnyFileEnds()
    {
        Fixture f;
        ReceiveState &s = f.d.state();
        s.Freadbtn = true;
        f.d.tick(u"#Start\r\n"_qs);
        // The block has no line end, so the bound has to work on text that never completes a line.
        const QString block(1024 * 1024, u'x');
        // At the start of each pass the blocks sent so far are within the bound, so the read must
        // still be on. The last pass takes the total above it, which has to end the read and empty
        // the buffer enough to meet the size check.
        for (qsizetype sent = 0; sent <= FileReadBranch::kMaxText; sent += block.size()) {
            QVERIFY(s.Freadbtn);
            f.d.tick(block);
            QVERIFY(s.usbrxdata.size() <= FileReadBranch::kMaxText);
        }
        QVERIFY(!s.Freadbtn);
        QCOMPARE(f.events, QStringList({"start", "too large"}));
        f.d.tick(u"Down+OK+0004\r\n"_qs);
        QCOMPARE(f.events.constLast(), u"stored:4"_qs);
    }

    void splitLines_data()
    {
        // CR LF counts as one break, while a lone CR or LF is a break too. A break at the very end
        // opens no further line, and an empty text gives no lines instead of one empty line.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("final line end adds no line") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("no final line end") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("empty lines kept") << "\r\n\r\nx\r\n" << QStringList{"", "", "x"};
        QTest::newRow("bare LF and CR") << "a\nb\rc" << QStringList{"a", "b", "c"};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(FileReadBranch::splitLines(text), lines);
    }
};

// Runs without a GUI application, which is enough as nothing here creates a window.
QTEST_GUILESS_MAIN(TestStorageReplies)
#include "tst_storagereplies.moc"
