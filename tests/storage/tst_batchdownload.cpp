/*
 * Drives BatchDownload through whole conversations with a simulated board. Wire records the texts
 * and blocks the engine sends, while the tests call blockRequested() and fileStored() in the
 * board's place and watch the signals with QSignalSpy. A file goes out as a header with its name
 * and size, then as one block of at most 1024 bytes per request, and its confirmation lets the
 * batch move on to the next file. Headers and blocks leave after a delay, so the tests wait with
 * the QTRY macros before they look at the wire.
 */
#include "storage/batchdownload.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Failure travels inside a QVariant here, both as a test data column and as a signal argument that
// QSignalSpy recorded.
Q_DECLARE_METATYPE(BatchDownload::Failure)

namespace {

// Bytes that a text path would change: CR LF, NUL and everything from 0x80 up.
QByteArray fileBytes(qsizetype size, int seed = 0)
{
    QByteArray data(size, '\0');
    // The seed makes files of one batch differ, so a block from the wrong file shows: byte 1 is
    // 131 with seed 0, 148 with seed 1 and 165 with seed 2. NUL first comes up further in, for
    // example at index 256, where 256 * 131 leaves 0 in the low byte.
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131 + seed * 17 + (i % 7 == 0 ? 0x80 : 0)) & 0xFF);
    // The line end is put in by hand, and only when there is room for it; the 10-byte files go
    // without.
    if (size > 10) {
        data[4] = '\r';
        data[5] = '\n';
    }
    return data;
}

// What the engine put on the link, in order.
struct Wire
{
    QStringList texts;
    QList<QByteArray> blocks;
    // The link's third callback reads this at every call, so a test can change the answer in the
    // middle of a batch.
    bool carries = true;

    // The callbacks hold a pointer to this Wire, so it must stay where it is and outlive the
    // BatchDownload. The tests declare the Wire first, which makes it the last of the two to be
    // destroyed.
    BatchDownload::Link link()
    {
        return {[this](const QString &t) { texts << t; },
                [this](const QByteArray &b) {
                    blocks << b;
                    return true;
                },
                [this](const QString &) { return carries; },
                {}};
    }
    // Blocks joined in sending order, so content can be compared without regard to where the block
    // borders fall.
    QByteArray joined() const
    {
        QByteArray all;
        for (const QByteArray &b : blocks)
            all += b;
        return all;
    }
};

} // namespace

// The cases share one temporary folder, so each uses file names of its own. Writing the same name
// again, as the rows of one case do, replaces the file.
class TestBatchDownload final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path, or an empty string if the file could not be opened or not all bytes
    // were accepted. The file is closed when f goes out of scope, so the content is on disk before
    // the caller hands the path to the engine.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return {};
        return path;
    }

    // Plays the board for the current file: one "A" per block until the announced
    // size has arrived, then the confirmation.
    static bool playBoard(BatchDownload &up, Wire &wire, qsizetype size, QList<int> *percents = nullptr)
    {
        QSignalSpy progress(&up, &BatchDownload::progress);
        // The wire keeps the blocks of earlier files, so only what arrives from here on counts
        // towards this file.
        const qsizetype before = wire.joined().size();
        // An empty file skips the loop and is confirmed without any block being asked for.
        while (wire.joined().size() - before < size) {
            // The count is taken before the request, and the next request waits until it has
            // grown. False after five seconds without a block keeps a stuck engine from hanging
            // the test.
            const qsizetype have = wire.blocks.size();
            up.blockRequested();
            if (!QTest::qWaitFor([&] { return wire.blocks.size() > have; }, 5000))
                return false;
        }
        // Gathered before fileStored(), so the list holds the progress of the blocks and not that
        // of the confirmation.
        if (percents) {
            for (const QList<QVariant> &args : progress)
                *percents << args.at(0).toInt();
        }
        up.fileStored();
        return true;
    }

private slots:
    void blocksFollowTheAnnouncedSize_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QList<int>>("blockSizes");
        // The expected figures follow from size / 1024 + 1 steps, rounded down. 2048 bytes make
        // three steps, so two blocks give 33 and 66 and the confirmation gives 100. 3000 bytes
        // also make three, but the short third block already reaches 100.
        QTest::addColumn<QList<int>>("percents"); // after each block, then at the confirmation
        QTest::newRow("500 bytes: one short block") << qsizetype(500) << QList<int>{500} << QList<int>{100, 100};
        QTest::newRow("1024 bytes: one whole block")
            << qsizetype(1024) << QList<int>{1024} << QList<int>{50, 100};
        QTest::newRow("2048 bytes: two whole blocks")
            << qsizetype(2048) << QList<int>{1024, 1024} << QList<int>{33, 66, 100};
        QTest::newRow("3000 bytes: the last block shorter")
            << qsizetype(3000) << QList<int>{1024, 1024, 952} << QList<int>{33, 66, 100, 100};
        // The board confirms straight after a header that announces size 0.
        QTest::newRow("empty file: header only") << qsizetype(0) << QList<int>{} << QList<int>{100};
    }
    void blocksFollowTheAnnouncedSize()
    {
        QFETCH(qsizetype, size);
        QFETCH(QList<int>, blockSizes);
        QFETCH(QList<int>, percents);
        const QByteArray data = fileBytes(size);
        const QString path = writeFile(QStringLiteral("walk.txt"), data);
        QVERIFY(!path.isEmpty());

        Wire wire;
        BatchDownload up(wire.link());
        QSignalSpy started(&up, &BatchDownload::fileStarted);
        QSignalSpy confirmed(&up, &BatchDownload::fileConfirmed);
        QSignalSpy finished(&up, &BatchDownload::finished);
        up.setFiles({path});
        QVERIFY(up.start());
        QVERIFY(up.busy());
        QVERIFY(!up.isRunning()); // the header waits 200 ms
        // The size in the header is what the board counts against, so it must be the exact number
        // of bytes in the file.
        QTRY_COMPARE(wire.texts, QStringList{QStringLiteral("#Down-walk.txt-%1\r\n").arg(size)});
        QVERIFY(up.isRunning());
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.at(0).at(1).toLongLong(), qint64(size));

        // Only the progress seen inside playBoard() ends up here.
        QList<int> seen;
        QVERIFY(playBoard(up, wire, size, &seen));
        QList<int> sizes;
        for (const QByteArray &b : wire.blocks)
            sizes << int(b.size());
        QCOMPARE(sizes, blockSizes);
        QCOMPARE(wire.joined(), data); // the bytes unchanged, no more and no fewer
        seen << 100;                   // the confirmation's
        QCOMPARE(seen.size(), percents.size());
        QCOMPARE(seen, percents);
        QCOMPARE(confirmed.size(), 1);
        // fileConfirmed carries the file's index counted from 0.
        QCOMPARE(confirmed.at(0).at(0).toInt(), 0);
        // No waiting is needed: finished is emitted before fileStored() returns.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!up.busy());
        QVERIFY(!up.isRunning());
    }

    void filesGoInOrderOnePerConfirmation()
    {
        // Three sizes with different endings: one short block, two whole blocks, and two whole
        // blocks with a remainder. Each has its own seed, so mixed-up contents would not compare
        // equal.
        const QByteArray a = fileBytes(500, 1);
        const QByteArray b = fileBytes(2048, 2);
        const QByteArray c = fileBytes(3000, 3);
        const QStringList paths = {writeFile(QStringLiteral("a.txt"), a), writeFile(QStringLiteral("b.txt"), b),
                                   writeFile(QStringLiteral("c.txt"), c)};
        Wire wire;
        BatchDownload up(wire.link());
        QSignalSpy confirmed(&up, &BatchDownload::fileConfirmed);
        QSignalSpy finished(&up, &BatchDownload::finished);
        up.setFiles(paths);
        QVERIFY(up.start());

        const QList<QByteArray> contents = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            QTRY_COMPARE(wire.texts.size(), i + 1);
            // fileIndex() counts from 1, while the index in the signals counts from 0.
            QCOMPARE(up.fileIndex(), i + 1);
            QVERIFY(playBoard(up, wire, contents[i].size()));
            QCOMPARE(confirmed.size(), i + 1);
            QCOMPARE(confirmed.last().at(0).toInt(), i);
            // The next header waits for the 200 ms pause, and only then goes out.
            QCOMPARE(wire.texts.size(), i + 1);
            // The batch finishes with the third confirmation and not before.
            QCOMPARE(finished.size(), i == 2 ? 1 : 0);
        }
        QCOMPARE(wire.texts, QStringList({"#Down-a.txt-500\r\n", "#Down-b.txt-2048\r\n", "#Down-c.txt-3000\r\n"}));
        QCOMPARE(wire.joined(), a + b + c);
        QVERIFY(!up.busy());
        QVERIFY(!up.isArmed()); // no header or block is due
        QCoreApplication::processEvents();
        QCOMPARE(wire.texts.size(), 3); // nothing after the last file
    }

    void oneBlockPerRequestAndNoneUnasked()
    {
        const QByteArray data = fileBytes(5000);
        Wire wire;
        BatchDownload up(wire.link());
        // Requests that come before a header has gone out must not be saved up, or the board would
        // get data for a file it has not been told about.
        up.blockRequested(); // nothing announced yet
        up.setFiles({writeFile(QStringLiteral("five.txt"), data)});
        QVERIFY(up.start());
        up.blockRequested(); // still nothing announced: the header waits
        QTRY_COMPARE(wire.texts.size(), 1);
        QVERIFY(!up.isArmed()); // the early requests owe no block
        QCoreApplication::processEvents();
        QVERIFY(wire.blocks.isEmpty());

        // Two requests inside one block delay still get two blocks.
        up.blockRequested();
        up.blockRequested();
        QVERIFY(up.isArmed());
        // Each request is owed its own block even when the second arrives before the first block
        // has left. Two blocks are 2 * 1024 = 2048 bytes, the start of the 5000.
        QTRY_COMPARE(wire.blocks.size(), 2);
        QVERIFY(!up.isArmed()); // no third block is due
        QCoreApplication::processEvents();
        QCOMPARE(wire.blocks.size(), 2);
        QCOMPARE(wire.joined(), data.first(2048));

        // A confirmation outside a transfer, or a second one, changes nothing.
        up.fileStored();
        QVERIFY(!up.isRunning());
        // The spy is created after the first fileStored(), so it counts only what the repeated one
        // causes, which must be nothing.
        QSignalSpy confirmed(&up, &BatchDownload::fileConfirmed);
        up.fileStored();
        up.blockRequested();
        QVERIFY(!up.isArmed());
        QCoreApplication::processEvents();
        QCOMPARE(confirmed.size(), 0);
        QCOMPARE(wire.blocks.size(), 2);
    }

    void stopSendsNothingMore_data()
    {
        // Each stage leaves something different waiting: 0 the first header, 1 a block, 2 the
        // header of the second file.
        QTest::addColumn<int>("stopAt");
        QTest::newRow("before the first header") << 0;
        QTest::newRow("with a block requested but not yet sent") << 1;
        QTest::newRow("between two files") << 2;
    }
    void stopSendsNothingMore()
    {
        QFETCH(int, stopAt);
        Wire wire;
        BatchDownload up(wire.link());
        up.setFiles({writeFile(QStringLiteral("s1.txt"), fileBytes(3000)),
                     writeFile(QStringLiteral("s2.txt"), fileBytes(100))});
        QVERIFY(up.start());
        if (stopAt >= 1) {
            QTRY_COMPARE(wire.texts.size(), 1);
            if (stopAt == 1) {
                up.blockRequested();
            } else {
                // playBoard() confirms s1.txt, which leaves the batch in the pause before the
                // header of s2.txt.
                QVERIFY(playBoard(up, wire, 3000));
                QVERIFY(up.busy());
            }
        }
        // Taken just before stop(), so the comparison at the end shows anything that was sent
        // after it.
        const qsizetype texts = wire.texts.size();
        const qsizetype blocks = wire.blocks.size();
        // Without something due, the case would prove nothing about stop() cancelling it.
        QVERIFY(up.isArmed()); // a header or a block is due
        up.stop();
        QVERIFY(!up.busy());
        QVERIFY(!up.isRunning());
        // The board may still answer after the stop; neither word may set the batch going again.
        up.blockRequested();
        up.fileStored();
        QVERIFY(!up.isArmed()); // neither the next header nor a block is due
        QCoreApplication::processEvents();
        QCOMPARE(wire.texts.size(), texts);
        QCOMPARE(wire.blocks.size(), blocks);
    }

    // The board stops asking for blocks or never confirms: the file is given up with
    // "#Stop", the batch stays busy (live sends held) for the end wait, and ends with
    // EndUnconfirmed at the file it was on. A lost link ends it at once, sending nothing.
    // No later block or header goes out.
    void silentBoardEndsTheBatch_data()
    {
        // q1.txt has 2500 bytes, so blocks of 1024, 1024 and 452. With 3 answered the whole file
        // is out and only the confirmation is lacking.
        QTest::addColumn<int>("blocksAnswered");
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("no block asked") << 0 << false;
        QTest::newRow("stops after a block") << 1 << false;
        QTest::newRow("no confirmation") << 3 << false;
        QTest::newRow("link lost") << 1 << true;
    }
    void silentBoardEndsTheBatch()
    {
        QFETCH(int, blocksAnswered);
        QFETCH(bool, linkLost);
        Wire wire;
        BatchDownload up(wire.link());
        // In the lost link row the answer wait is an hour, so it cannot run out during the test
        // and the failure can only come from linkLost().
        up.setAnswerWait(std::chrono::milliseconds(linkLost ? 3600000 : 150));
        up.setEndWait(std::chrono::milliseconds(150));
        up.setNextFileDelay(std::chrono::milliseconds(1));
        QSignalSpy failed(&up, &BatchDownload::failed);
        up.setFiles({writeFile(QStringLiteral("q1.txt"), fileBytes(2500)),
                     writeFile(QStringLiteral("q2.txt"), fileBytes(10))});
        QVERIFY(up.start());
        QTRY_COMPARE(wire.texts.size(), 1);
        for (int i = 0; i < blocksAnswered; ++i) {
            up.blockRequested();
            QTRY_COMPARE(wire.blocks.size(), i + 1);
        }
        if (linkLost) {
            up.answerWatch().linkLost();
        } else {
            // Nothing is called here: the answer wait runs out by itself and moves the batch into
            // its ending state.
            QTRY_VERIFY(up.isEnding());
            QCOMPARE(wire.texts.constLast(), QStringLiteral("#Stop\r\n"));
            QVERIFY(up.busy()); // the board may still take a live command as data
            // The failure is held back until the end wait is over, because the board can still
            // confirm the file during it.
            QVERIFY(failed.isEmpty());
            up.blockRequested(); // a late "A" asks for nothing now
            QVERIFY(!up.isArmed());
        }
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        QCOMPARE(failed.at(0).at(0).toInt(), 0);
        // The two ways out must stay apart: a lost link reports NoAnswer, while silence after
        // "#Stop" reports EndUnconfirmed.
        QCOMPARE(failed.at(0).at(1).value<BatchDownload::Failure>(),
                 linkLost ? BatchDownload::Failure::NoAnswer : BatchDownload::Failure::EndUnconfirmed);
        QCOMPARE(up.endedForSilence(), !linkLost);
        QVERIFY(!up.busy());
        QVERIFY(!up.isArmed());
        up.blockRequested();
        QCoreApplication::processEvents();
        QCOMPARE(wire.blocks.size(), blocksAnswered);
        // The header and "#Stop" make two texts; with the link lost only the header was sent. The
        // header of q2.txt appears in neither case.
        QCOMPARE(wire.texts.size(), linkLost ? 1 : 2);
    }

    // The board's word on a file given up: whole when every byte had gone out (the batch
    // ends there, or finishes if it was the last file), else an incomplete file; in time
    // or after the end wait, when EndUnconfirmed was reported first.
    void givenUpFileEndsOnTheBoardsWord_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("blocksAnswered"); // of the first file, 2500 bytes in 3 blocks
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("outcome"); // "incomplete", "stored late" or "finished"
        QTest::newRow("header only") << 2 << 0 << false << "incomplete";
        QTest::newRow("one block of three") << 2 << 1 << false << "incomplete";
        QTest::newRow("one block, confirmed after the end wait") << 2 << 1 << true << "incomplete";
        QTest::newRow("every block out, more files") << 2 << 3 << false << "stored late";
        QTest::newRow("every block out, the last file") << 1 << 3 << false << "finished";
        QTest::newRow("every block out, confirmed after the end wait") << 1 << 3 << true << "stored late";
    }
    void givenUpFileEndsOnTheBoardsWord()
    {
        QFETCH(int, files);
        QFETCH(int, blocksAnswered);
        QFETCH(bool, late);
        QFETCH(QString, outcome);
        Wire wire;
        BatchDownload up(wire.link());
        up.setAnswerWait(std::chrono::milliseconds(150));
        // A late confirmation needs an end wait that really runs out, hence 150 ms. Otherwise an
        // hour makes sure that fileStored() comes while the batch is still ending.
        up.setEndWait(late ? std::chrono::milliseconds(150) : std::chrono::hours(1));
        QSignalSpy failed(&up, &BatchDownload::failed);
        QSignalSpy confirmed(&up, &BatchDownload::fileConfirmed);
        QSignalSpy storedLate(&up, &BatchDownload::storedLate);
        QSignalSpy finished(&up, &BatchDownload::finished);
        QStringList paths{writeFile(QStringLiteral("g1.txt"), fileBytes(2500))};
        if (files == 2)
            paths << writeFile(QStringLiteral("g2.txt"), fileBytes(10));
        up.setFiles(paths);
        QVERIFY(up.start());
        QTRY_COMPARE(wire.texts.size(), 1);
        for (int i = 0; i < blocksAnswered; ++i) {
            up.blockRequested();
            QTRY_COMPARE(wire.blocks.size(), i + 1);
        }
        QTRY_VERIFY(up.isEnding());
        if (late) {
            QTRY_COMPARE(failed.size(), 1);
            QCOMPARE(failed.at(0).at(1).value<BatchDownload::Failure>(), BatchDownload::Failure::EndUnconfirmed);
            // The batch has already failed, yet it still listens for the board's word on this
            // file.
            QVERIFY(up.awaitsConfirmation());
        }
        // One in the late rows, where EndUnconfirmed was already reported, and none in the others.
        // An incomplete file confirmed late therefore ends with two failures, the second being
        // StoredIncomplete.
        const qsizetype failuresBefore = failed.size();
        up.fileStored();

        QVERIFY(!up.busy());
        QVERIFY(!up.awaitsConfirmation());
        if (outcome == QLatin1StringView("incomplete")) {
            QCOMPARE(failed.size(), failuresBefore + 1);
            QCOMPARE(failed.last().at(0).toInt(), 0);
            QCOMPARE(failed.last().at(1).value<BatchDownload::Failure>(), BatchDownload::Failure::StoredIncomplete);
            QVERIFY(confirmed.isEmpty());
        } else {
            QCOMPARE(failed.size(), failuresBefore);
            QCOMPARE(confirmed.size(), 1);
            QCOMPARE(confirmed.at(0).at(0).toInt(), 0);
            // A last file confirmed within the end wait counts as a normal finish and gives no
            // storedLate. If files were left over, or the end wait had passed, storedLate is
            // emitted and finished is not.
            QCOMPARE(storedLate.size(), outcome == QLatin1StringView("stored late") ? 1 : 0);
            QCOMPARE(finished.size(), outcome == QLatin1StringView("finished") ? 1 : 0);
        }
        // The batch given up goes no further, and a second word changes nothing.
        const qsizetype failures = failed.size();
        up.fileStored();
        QVERIFY(!up.isArmed());
        QCoreApplication::processEvents();
        // Exactly these two texts: g2.txt is never announced, even when g1.txt turned out to be
        // stored whole.
        QCOMPARE(wire.texts, QStringList({"#Down-g1.txt-2500\r\n", "#Stop\r\n"}));
        QCOMPARE(failed.size(), failures);
        QCOMPARE(confirmed.size(), outcome == QLatin1StringView("incomplete") ? 0 : 1);
    }

    void refusedFileStopsTheBatch_data()
    {
        QTest::addColumn<QString>("name"); // of the second file; empty: a missing file
        QTest::addColumn<bool>("carries");
        QTest::addColumn<BatchDownload::Failure>("failure");
        QTest::newRow("missing file") << QString() << true << BatchDownload::Failure::CannotOpen;
        // Put into a header unchecked, this name would give "#Down-a" as one line and
        // "#Format.txt-10" as a second one, which the board could take for a command.
        QTest::newRow("line end would end the header")
            << "a\r\n#Format.txt" << true << BatchDownload::Failure::UnsafeName;
        QTest::newRow("tab") << "a\tb.txt" << true << BatchDownload::Failure::UnsafeName;
        QTest::newRow("name the link cannot carry") << "动作.txt" << false << BatchDownload::Failure::NameNotCarried;
    }
    void refusedFileStopsTheBatch()
    {
        QFETCH(QString, name);
        QFETCH(bool, carries);
        QFETCH(BatchDownload::Failure, failure);
        const QString first = writeFile(QStringLiteral("first.txt"), fileBytes(10));
        QString second = m_dir.filePath(QStringLiteral("missing.txt"));
        if (!name.isEmpty()) {
            // The file has to exist under the odd name, so that the refusal is about the name and
            // not about opening it. This needs a file system that allows CR, LF and tab in names;
            // elsewhere writeFile() returns an empty path and the check below reports it.
            second = writeFile(name, fileBytes(10));
            QVERIFY2(!second.isEmpty(), qPrintable(name));
        }
        Wire wire;
        BatchDownload up(wire.link());
        QSignalSpy failed(&up, &BatchDownload::failed);
        QSignalSpy finished(&up, &BatchDownload::finished);
        up.setFiles({first, second, writeFile(QStringLiteral("third.txt"), fileBytes(10))});
        QVERIFY(up.start());
        QTRY_COMPARE(wire.texts.size(), 1);
        // Changed only after the first header has gone out, so that first.txt passes and the
        // refusal falls on the second file.
        wire.carries = carries;
        QVERIFY(playBoard(up, wire, 10));

        QTRY_COMPARE(failed.size(), 1);
        // Index 1 is the second file, counted from 0.
        QCOMPARE(failed.at(0).at(0).toInt(), 1);
        QCOMPARE(failed.at(0).at(1).value<BatchDownload::Failure>(), failure);
        QVERIFY(!failed.at(0).at(2).toString().isEmpty());
        QVERIFY(!up.busy());
        QVERIFY(!up.isArmed());
        QCoreApplication::processEvents();
        QCOMPARE(wire.texts, QStringList{"#Down-first.txt-10\r\n"}); // nothing for the refused file or after it
        QCOMPARE(finished.size(), 0);
    }

    void unreadableFileIsReported_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("a folder named like a command file") << true;
        QTest::newRow("a file without read permission") << false;
    }
    void unreadableFileIsReported()
    {
        QFETCH(bool, folder);
        QString path = m_dir.filePath(folder ? QStringLiteral("folder.txt") : QStringLiteral("locked.txt"));
        if (folder) {
            QVERIFY(QDir().mkpath(path));
        } else {
            path = writeFile(QStringLiteral("locked.txt"), fileBytes(10));
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            // Some users, such as root on Unix, can read a file whatever its permissions say. The
            // probe finds that out, and the row is skipped because opening the file would not
            // fail.
            if (QFile probe(path); probe.open(QIODevice::ReadOnly))
                QSKIP("this user reads every file");
        }
        Wire wire;
        BatchDownload up(wire.link());
        QSignalSpy failed(&up, &BatchDownload::failed);
        up.setFiles({path});
        // start() returns true even though the file cannot be opened; the failure is reported
        // through the signal instead.
        QVERIFY(up.start());
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(1).value<BatchDownload::Failure>(), BatchDownload::Failure::CannotOpen);
        // The file is opened before its header is sent, so the board never hears of one that
        // cannot be read.
        QVERIFY(wire.texts.isEmpty());
        QVERIFY(!up.busy());
    }

    void nothingToStart()
    {
        Wire wire;
        BatchDownload up(wire.link());
        // Without files there is nothing to announce, so start() refuses and the batch does not
        // become busy.
        QVERIFY(!up.start());
        QVERIFY(!up.busy());
    }

    void elapsedTimeLine()
    {
        // The argument is in milliseconds: 12345 is 12 whole seconds and 345 left over. The
        // fraction keeps three digits, so 7 gives 0.007 and not 0.7.
        QCOMPARE(BatchDownload::elapsedLogLine(12345), QStringLiteral("下载时间：12.345秒"));
        QCOMPARE(BatchDownload::elapsedLogLine(7), QStringLiteral("下载时间：0.007秒"));
    }
};

// Runs the cases under a QCoreApplication, whose event loop the delays and waits depend on; no
// display is needed.
QTEST_GUILESS_MAIN(TestBatchDownload)
#include "tst_batchdownload.moc"
