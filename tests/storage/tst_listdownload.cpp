// The download's sequence and its ends, without a board: the test plays the board.
#include "storage/listdownload.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Fixture
{
    ReceiveState state;
    QStringList rows;
    ListDownload download{state, [this] { return int(rows.size()); }, [this](int r) { return rows.at(r); }};
    QSignalSpy sent{&download, &ListDownload::send};
    QSignalSpy progress{&download, &ListDownload::progress};
    QSignalSpy busy{&download, &ListDownload::busyChanged};
    QSignalSpy pace{&download, &ListDownload::fastPaceChanged};

    QStringList sentTexts() const
    {
        QStringList out;
        for (const QList<QVariant> &args : sent)
            out << args.at(0).toString();
        return out;
    }
    QList<int> percents() const
    {
        QList<int> out;
        for (const QList<QVariant> &args : progress)
            out << args.at(0).toInt();
        return out;
    }
};

} // namespace

class TestListDownload final : public QObject
{
    Q_OBJECT

private slots:
    void rowsProgressAndStop_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("percents");
        QTest::newRow("4 rows") << 4 << QList<int>{0, 25, 50, 75, 100};
        QTest::newRow("3 rows") << 3 << QList<int>{0, 33, 66, 100};
        QTest::newRow("1 row") << 1 << QList<int>{0, 100};
    }
    void rowsProgressAndStop()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, percents);
        Fixture f;
        for (int i = 1; i <= rows; ++i)
            f.rows << QStringLiteral("#1P%1T100").arg(1500 + i);
        f.download.start();
        QVERIFY(f.state.DownStart);
        QVERIFY(f.download.busy());
        for (int i = 0; i < rows; ++i)
            f.download.nextRow();
        QCOMPARE(f.download.phase(), ListDownload::Phase::Ending);
        QVERIFY(!f.state.DownStart);
        QCOMPARE(f.state.Downhang, 0);
        // Fast while the rows streamed, back to the normal pace after the last.
        QCOMPARE(f.pace.size(), 2);
        QVERIFY(!f.pace.last().at(0).toBool());
        QStringList expected{"#Down\r\n"};
        for (const QString &r : f.rows)
            expected << r + "\r\n";
        QCOMPARE(f.sentTexts(), expected);

        QTRY_COMPARE(f.download.phase(), ListDownload::Phase::Confirming);
        QCOMPARE(f.sentTexts().constLast(), QStringLiteral("#Stop\r\n"));
        QList<int> seen = f.percents();
        seen.removeFirst(); // the start's 0
        QCOMPARE(seen, percents);

        QSignalSpy ok(&f.download, &ListDownload::succeeded);
        QSignalSpy refresh(&f.download, &ListDownload::fileListWanted);
        f.download.stored(QString::number(rows));
        QCOMPARE(ok.size(), 1);
        QCOMPARE(ok.at(0).at(0).toString(), QString::number(rows));
        QVERIFY(f.download.busy()); // Download comes back with the refresh, 300 ms later
        QVERIFY(refresh.wait(2000));
        QVERIFY(!f.download.busy());
    }

    void everyEndGivesTheListBack_data()
    {
        QTest::addColumn<int>("rowsAnswered");
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("no answer to #Down") << 0 << false;
        QTest::newRow("board stops asking") << 1 << false;
        QTest::newRow("no confirmation after #Stop") << 2 << false;
        QTest::newRow("link lost while rows stream") << 1 << true;
        QTest::newRow("link lost awaiting the confirmation") << 2 << true;
    }
    void everyEndGivesTheListBack()
    {
        QFETCH(int, rowsAnswered);
        QFETCH(bool, linkLost);
        Fixture f;
        f.rows = {QStringLiteral("#1P1500T100"), QStringLiteral("#1P1600T100")};
        QSignalSpy timedOut(&f.download, &ListDownload::timedOut);
        f.download.start();
        for (int i = 0; i < rowsAnswered; ++i)
            f.download.nextRow();
        if (linkLost) {
            if (rowsAnswered == 2)
                QTRY_COMPARE(f.download.phase(), ListDownload::Phase::Confirming);
            f.download.linkLost(); // ends it at once, not after the time-out
            QCOMPARE(timedOut.size(), 1);
        }
        QVERIFY(timedOut.size() == 1 || timedOut.wait(ListDownload::kRowTimeoutMs + 3000));
        QCOMPARE(timedOut.size(), 1);
        QVERIFY(!f.download.busy());
        QVERIFY(!f.state.DownStart);
        QCOMPARE(f.state.Downhang, 0);
        QVERIFY(f.pace.isEmpty() || !f.pace.last().at(0).toBool());
        QCOMPARE(f.sentTexts().count(QStringLiteral("#Stop\r\n")), rowsAnswered == 2 ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestListDownload)
#include "tst_listdownload.moc"
