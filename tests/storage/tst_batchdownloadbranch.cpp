/*
 * Feeds chunks of board text through a ReceiveDispatcher, one chunk per tick, and checks what the
 * batch download's branch takes out of it. A real BatchDownload reads a temporary file and hands
 * its blocks to a counting callback, while signal spies count the confirmations. Each data row
 * first brings the transfer into one state, then compares four results: blocks sent,
 * confirmations, how often the probe met an unclaimed "A", and the text left over. The text stays
 * in the dispatcher's state between ticks, so a later chunk can complete an unfinished piece.
 */
#include "link/corebranches.h"
#include "link/receivedispatcher.h"
#include "storage/batchdownloadbranch.h"
#include "storage/batchdownload.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stands in for the list download's row test, which comes later in the tick: it
// records whether it still saw the "A".
class RowProbe final : public ReplyBranch
{
public:
    explicit RowProbe(int &seen)
        : m_seen(seen)
    {
    }
    DispatchStep step() const override { return DispatchStep::DownloadRow; }
    Flow run(ReceiveState &state) override
    {
        // Looks without removing anything, so an "A" counted here is still in the text afterwards,
        // as the rows that expect "A" to be left show.
        if (state.lastCharIs(u'A'))
            ++m_seen;
        return Flow::Continue;
    }

private:
    int &m_seen;
};

} // namespace

class TestBatchDownloadBranch final : public QObject
{
    Q_OBJECT

private slots:
    void replyTestsPerTick_data()
    {
        // "running", "ending" (a file given up), "idle" (no file announced) or "closed" (no dialog)
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("stored"); // confirmations taken, of whole files or of files given up
        QTest::addColumn<int>("rowSawA");
        QTest::addColumn<QString>("left"); // the receive text after the last tick

        QTest::newRow("A alone") << "running" << QStringList{"A"} << 1 << 0 << 0 << "";
        QTest::newRow("A after noise") << "running" << QStringList{"xyzA"} << 1 << 0 << 0 << "";
        // The "A" is not the last character, so the probe does not count it either; without a line
        // end both characters stay in the text.
        QTest::newRow("A then more in the same tick is no request")
            << "running" << QStringList{"AB"} << 0 << 0 << 0 << "AB";
        QTest::newRow("A with a line end is no request") << "running" << QStringList{"A\r\n"} << 0 << 0 << 0 << "";
        QTest::newRow("one A per tick, two ticks") << "running" << QStringList{"A", "A"} << 2 << 0 << 0 << "";
        QTest::newRow("confirmation in one piece")
            << "running" << QStringList{"#Down+File\r\n"} << 0 << 1 << 0 << "";
        QTest::newRow("confirmation split over ticks")
            << "running" << QStringList{"#Down+Fi", "le\r\n"} << 0 << 1 << 0 << "";
        QTest::newRow("confirmation before its line end, which is dropped later")
            << "running" << QStringList{"#Down+File", "\r\n"} << 0 << 1 << 0 << "";
        QTest::newRow("A while no file is announced is left to the others")
            << "idle" << QStringList{"A"} << 0 << 0 << 1 << "A";
        QTest::newRow("A with the dialog closed is left to the others")
            << "closed" << QStringList{"A"} << 0 << 0 << 1 << "A";
        QTest::newRow("confirmation with the dialog closed is dropped as a line")
            << "closed" << QStringList{"#Down+File\r\n"} << 0 << 0 << 0 << "";
        QTest::newRow("A while a file is being ended is left to the others")
            << "ending" << QStringList{"A"} << 0 << 0 << 1 << "A";
        // The "A" of the first tick stays, so the second tick works on "A#Down+File\r\n": the
        // confirmation must be found behind it, and nothing of the line may remain.
        QTest::newRow("confirmation of a file being ended")
            << "ending" << QStringList{"A", "#Down+File\r\n"} << 0 << 1 << 1 << "";
    }
    void replyTestsPerTick()
    {
        QFETCH(QString, transfer);
        QFETCH(QStringList, chunks);
        QFETCH(int, blocks);
        QFETCH(int, stored);
        QFETCH(int, rowSawA);
        QFETCH(QString, left);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4000, 'x'));
        }
        int sent = 0;
        BatchDownload upload({[](const QString &) {},
                            [&sent](const QByteArray &) {
                                ++sent;
                                return true;
                            },
                            {},
                            {}});
        upload.setFiles({path});
        if (transfer != QLatin1StringView("idle")) {
            QVERIFY(upload.start());
            QTRY_VERIFY(upload.isRunning());
        }
        // Given up before the spies exist, so a signal that giveUp() itself raises would not be
        // counted as a confirmation.
        if (transfer == QLatin1StringView("ending"))
            upload.giveUp();
        QSignalSpy confirmed(&upload, &BatchDownload::fileConfirmed);
        QSignalSpy incomplete(&upload, &BatchDownload::failed);

        // Declared before the dispatcher, which owns the probe, so the count outlives the
        // reference the probe holds.
        int seen = 0;
        ReceiveDispatcher d;
        const bool open = transfer != QLatin1StringView("closed");
        // A null pointer plays the closed dialog, although the upload itself has been started and
        // is running.
        d.addBranch(std::make_unique<BatchDownloadBranch>([&]() { return open ? &upload : nullptr; }));
        d.addBranch(std::make_unique<RowProbe>(seen));
        d.addBranch(std::make_unique<LineEndBranch>());
        for (const QString &chunk : chunks) {
            d.tick(chunk);
            // The block asked for has gone out, as between two replies of the board.
            QTRY_VERIFY(!upload.isArmed());
        }
        QCOMPARE(sent, blocks);
        QCOMPARE(confirmed.size() + incomplete.size(), stored);
        QCOMPARE(seen, rowSawA);
        QCOMPARE(d.state().usbrxdata, left);
    }
};

QTEST_GUILESS_MAIN(TestBatchDownloadBranch)
#include "tst_batchdownloadbranch.moc"
