// The download's sequence and its ends, without a board: the test plays the board.
#include "storage/listdownload.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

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
        QVERIFY(f.download.holdsLiveSends()); // until "#Stop" has gone out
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

    // With a pump the rows are handed over whole before "#Down" and this side keeps the
    // books from its reports; every early end stops the pump before "#Stop" goes out.
    void pumpedRows_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("tail"); // what follows the rows' reports
        QTest::newRow("drained") << "drained" << QStringList{"#Stop\r\n"};
        QTest::newRow("stopped by the user") << "endNow" << QStringList{"pump stop", "#Stop\r\n"};
        QTest::newRow("board confirms early") << "stored" << QStringList{"pump stop"};
        QTest::newRow("link lost") << "linkLost" << QStringList{"pump stop"};
    }
    void pumpedRows()
    {
        QFETCH(QString, end);
        QFETCH(QStringList, tail);
        Fixture f;
        f.rows = {"#1P1500T100", "#1P1600T100", "#1P1700T100", "#1P1800T100"};
        QStringList log;
        f.download.setRowPump({[&](const QStringList &rows) { log << "pump " + rows.join(u'|'); },
                               [&] { log << "pump stop"; }});
        connect(&f.download, &ListDownload::send, this, [&](const QString &text) { log << text; });
        QSignalSpy shown(&f.download, &ListDownload::rowSending);
        f.download.start();
        QCOMPARE(log, (QStringList{"pump #1P1500T100\r\n|#1P1600T100\r\n|#1P1700T100\r\n|#1P1800T100\r\n",
                                   "#Down\r\n"}));
        log.clear();
        f.download.nextRow(); // the pump answered this "A" already
        QVERIFY(log.isEmpty());
        f.download.rowsPumped(1);
        f.download.rowsPumped(3);
        QCOMPARE(f.download.phase(), ListDownload::Phase::Streaming);
        QVERIFY(f.state.DownStart && f.download.holdsLiveSends());
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).at(0).toInt(), 2);
        QCOMPARE(f.percents(), (QList<int>{0, 0, 25, 50})); // row 1's step too, told with row 2
        QCOMPARE(f.pace.size(), 0); // the window's receive pace has no part in it

        if (end == "drained") {
            f.download.rowsPumped(4);
            QCOMPARE(f.download.phase(), ListDownload::Phase::Ending);
            QTRY_COMPARE(f.download.phase(), ListDownload::Phase::Confirming);
        } else if (end == "endNow") {
            f.download.endNow();
            QVERIFY(f.download.endedByUser());
        } else if (end == "stored") {
            f.download.stored(QStringLiteral("3"));
        } else {
            f.download.linkLost();
        }
        f.download.rowsPumped(4); // a late report changes nothing
        QCOMPARE(log, tail);
        QVERIFY(!f.state.DownStart);
    }

    void everyEndGivesTheListBack_data()
    {
        QTest::addColumn<int>("rowsAnswered");
        QTest::addColumn<QString>("linkLostIn"); // the phase in which the link is lost, if any
        QTest::addColumn<bool>("givenUp");      // ends with endUnconfirmed(), else with timedOut()
        QTest::addColumn<int>("stops");
        QTest::newRow("no answer to #Down") << 0 << QString() << true << 1;
        QTest::newRow("board stops asking") << 1 << QString() << true << 1;
        QTest::newRow("no confirmation after #Stop") << 2 << QString() << false << 1;
        QTest::newRow("link lost while rows stream") << 1 << "Streaming" << false << 0;
        QTest::newRow("link lost awaiting the confirmation") << 2 << "Confirming" << false << 1;
        QTest::newRow("link lost while a transfer given up ends") << 1 << "GivingUp" << true << 1;
    }
    void everyEndGivesTheListBack()
    {
        QFETCH(int, rowsAnswered);
        QFETCH(QString, linkLostIn);
        QFETCH(bool, givenUp);
        QFETCH(int, stops);
        Fixture f;
        f.rows = {QStringLiteral("#1P1500T100"), QStringLiteral("#1P1600T100")};
        f.download.setRowTimeout(200);
        f.download.setEndWait(1h);
        QSignalSpy timedOut(&f.download, &ListDownload::timedOut);
        QSignalSpy unconfirmed(&f.download, &ListDownload::endUnconfirmed);
        f.download.start();
        for (int i = 0; i < rowsAnswered; ++i)
            f.download.nextRow();
        if (!linkLostIn.isEmpty()) {
            const auto phase = QMetaEnum::fromType<ListDownload::Phase>().keyToValue(qPrintable(linkLostIn));
            QTRY_COMPARE(int(f.download.phase()), phase);
            f.download.linkLost(); // ends it at once, not after a wait
            QCOMPARE(timedOut.size() + unconfirmed.size(), 1);
        } else if (givenUp) {
            QTRY_COMPARE(f.download.phase(), ListDownload::Phase::GivingUp);
            f.download.setEndWait(200ms);
            QCOMPARE(f.download.phase(), ListDownload::Phase::GivingUp);
        }
        QSignalSpy &ended = givenUp ? unconfirmed : timedOut;
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
        QCOMPARE(timedOut.size() + unconfirmed.size(), 1);
        QVERIFY(!f.download.busy());
        QVERIFY(!f.download.holdsLiveSends());
        QVERIFY(!f.state.DownStart);
        QCOMPARE(f.state.Downhang, 0);
        QVERIFY(f.pace.isEmpty() || !f.pace.last().at(0).toBool());
        QCOMPARE(f.sentTexts().count(QStringLiteral("#Stop\r\n")), stops);
    }

    // The board stops asking for rows while it still takes lines as rows: "#Stop" ends
    // its file, live sends wait for its word or the end wait, and its word (in time or
    // late) is told as the incomplete file it left, named from the file list.
    void givenUpTransferEndsTheBoardsFile_data()
    {
        QTest::addColumn<int>("rowsAnswered");
        QTest::addColumn<QString>("confirmation"); // "in time", "late" or "never"
        QTest::addColumn<QStringList>("listAfter"); // null: the list does not come
        QTest::addColumn<QString>("name");
        const QStringList oneNew{"1.txt", "3.txt", "conf"};
        QTest::newRow("no row asked") << 0 << "in time" << oneNew << "1.txt";
        QTest::newRow("after a row") << 1 << "in time" << oneNew << "1.txt";
        QTest::newRow("confirmed after the end wait") << 1 << "late" << oneNew << "1.txt";
        QTest::newRow("never confirmed") << 1 << "never" << QStringList() << QString();
        QTest::newRow("two new names: the list cannot tell")
            << 1 << "in time" << QStringList{"1.txt", "2.txt", "3.txt", "conf"} << QString();
        QTest::newRow("no new name: the list cannot tell") << 1 << "in time" << QStringList{"3.txt", "conf"}
                                                           << QString();
        QTest::newRow("the list does not come") << 1 << "in time" << QStringList() << QString();
    }
    void givenUpTransferEndsTheBoardsFile()
    {
        QFETCH(int, rowsAnswered);
        QFETCH(QString, confirmation);
        QFETCH(QStringList, listAfter);
        QFETCH(QString, name);
        Fixture f;
        f.rows = {QStringLiteral("#1P1500T100"), QStringLiteral("#2P1600T100"), QStringLiteral("#3P1700T100")};
        f.download.setRowTimeout(150);
        f.download.setEndWait(confirmation == QLatin1StringView("in time") ? 1h : 150ms);
        QSignalSpy timedOut(&f.download, &ListDownload::timedOut);
        QSignalSpy succeeded(&f.download, &ListDownload::succeeded);
        QSignalSpy unconfirmed(&f.download, &ListDownload::endUnconfirmed);
        QSignalSpy incomplete(&f.download, &ListDownload::storedIncomplete);
        QSignalSpy listWanted(&f.download, &ListDownload::fileListWanted);
        f.download.start({QStringLiteral("3.txt"), QStringLiteral("conf")});
        for (int i = 0; i < rowsAnswered; ++i)
            f.download.nextRow();
        QVERIFY(f.download.holdsLiveSends());

        QTRY_COMPARE(f.download.phase(), ListDownload::Phase::GivingUp);
        QVERIFY(!f.download.endedByUser());
        QCOMPARE(f.sentTexts().constLast(), QStringLiteral("#Stop\r\n"));
        QCOMPARE(f.sentTexts().size(), 2 + rowsAnswered);
        QVERIFY(!f.state.DownStart); // an "A" now asks for nothing
        QVERIFY(f.download.holdsLiveSends());
        QVERIFY(f.download.busy());
        QVERIFY(f.pace.isEmpty() || !f.pace.last().at(0).toBool());

        if (confirmation != QLatin1StringView("in time")) {
            QTRY_COMPARE(unconfirmed.size(), 1);
            QVERIFY(!f.download.holdsLiveSends());
            QVERIFY(!f.download.busy());
            if (confirmation == QLatin1StringView("never"))
                return;
        }
        f.download.stored(QString::number(rowsAnswered));
        QVERIFY(!f.download.holdsLiveSends()); // the board has left its receive mode
        QVERIFY(listWanted.wait(2000));
        QVERIFY(!f.download.busy());
        QVERIFY(incomplete.isEmpty()); // told once the list names the file
        if (listAfter.isEmpty())
            f.download.fileListMissing();
        else
            f.download.fileListRead(listAfter);
        QCOMPARE(incomplete.size(), 1);
        QCOMPARE(incomplete.at(0).at(0).toString(), name);
        QCOMPARE(incomplete.at(0).at(1).toString(), QString::number(rowsAnswered));
        QCOMPARE(incomplete.at(0).at(2).toInt(), 3);
        QCOMPARE(f.sentTexts().count(QStringLiteral("#Stop\r\n")), 1);
        QVERIFY(succeeded.isEmpty());
        QVERIFY(timedOut.isEmpty());
        QCOMPARE(unconfirmed.size(), confirmation == QLatin1StringView("late") ? 1 : 0);

        // A later list, or a second word, tells nothing more.
        f.download.fileListRead(listAfter);
        QCOMPARE(incomplete.size(), 1);
    }

    // The emergency stop in every phase: the board leaves its receive mode at once, and
    // only once; a "#Stop" already out is not repeated.
    void emergencyStopEndsTheBoardsFileAtOnce_data()
    {
        QTest::addColumn<int>("rowsAnswered"); // -1: idle, 3: every row out
        QTest::addColumn<bool>("stopAlreadyOut");
        QTest::addColumn<ListDownload::Phase>("after");
        QTest::addColumn<bool>("stopSent");
        using P = ListDownload::Phase;
        QTest::newRow("idle") << -1 << false << P::Idle << false;
        QTest::newRow("announced") << 0 << false << P::GivingUp << true;
        QTest::newRow("streaming") << 1 << false << P::GivingUp << true;
        QTest::newRow("every row out, in the pause") << 3 << false << P::Confirming << true;
        QTest::newRow("confirming") << 3 << true << P::Confirming << false;
    }
    void emergencyStopEndsTheBoardsFileAtOnce()
    {
        QFETCH(int, rowsAnswered);
        QFETCH(bool, stopAlreadyOut);
        QFETCH(ListDownload::Phase, after);
        QFETCH(bool, stopSent);
        Fixture f;
        f.rows = {QStringLiteral("#1P1500T100"), QStringLiteral("#2P1600T100"), QStringLiteral("#3P1700T100")};
        f.download.setEndWait(1h);
        if (rowsAnswered >= 0)
            f.download.start();
        for (int i = 0; i < rowsAnswered; ++i)
            f.download.nextRow();
        if (stopAlreadyOut)
            QTRY_COMPARE(f.download.phase(), ListDownload::Phase::Confirming);
        const qsizetype before = f.sentTexts().count(QStringLiteral("#Stop\r\n"));

        f.download.endNow();
        QCOMPARE(f.download.phase(), after);
        QCOMPARE(f.download.endedByUser(), after == ListDownload::Phase::GivingUp); // its message says so
        QCOMPARE(f.sentTexts().count(QStringLiteral("#Stop\r\n")) - before, stopSent ? 1 : 0);
        QVERIFY(!f.state.DownStart);
        if (after == ListDownload::Phase::Confirming) {
            // The file is whole: the confirmation is the success it always was.
            QVERIFY(!f.download.holdsLiveSends());
            QCOMPARE(f.percents().constLast(), 100);
            QSignalSpy succeeded(&f.download, &ListDownload::succeeded);
            f.download.stored(QStringLiteral("3"));
            QCOMPARE(succeeded.size(), 1);
        }
        // A second stop sends nothing more.
        const qsizetype sent = f.sentTexts().size();
        f.download.endNow();
        QCOMPARE(f.sentTexts().size(), sent);
    }

    // A signal to the command-line tool in the pause after the last row still ends the
    // board's file, once.
    void abandonInThePauseSendsTheStop()
    {
        Fixture f;
        f.rows = {QStringLiteral("#1P1500T100"), QStringLiteral("#2P1600T100"), QStringLiteral("#3P1700T100")};
        f.download.start();
        for (int i = 0; i < 3; ++i)
            f.download.nextRow();
        QCOMPARE(f.download.phase(), ListDownload::Phase::Ending);
        f.download.abandon();
        QCOMPARE(f.sentTexts().count(QStringLiteral("#Stop\r\n")), 1);
        QCOMPARE(f.download.phase(), ListDownload::Phase::Confirming);
    }

    // Every row went out and "#Stop" followed as planned: live sends wait only until it
    // has gone, and a confirmation that comes after the time-out is the success it is.
    void lateConfirmationIsSuccess()
    {
        Fixture f;
        f.rows = {QStringLiteral("#1P1500T100"), QStringLiteral("#1P1600T100")};
        f.download.setRowTimeout(150);
        QSignalSpy timedOut(&f.download, &ListDownload::timedOut);
        QSignalSpy succeeded(&f.download, &ListDownload::succeeded);
        QSignalSpy incomplete(&f.download, &ListDownload::storedIncomplete);
        f.download.start();
        f.download.nextRow();
        f.download.nextRow();
        QCOMPARE(f.download.phase(), ListDownload::Phase::Ending);
        QVERIFY(f.download.holdsLiveSends()); // the board still takes lines as rows
        QTRY_COMPARE(f.download.phase(), ListDownload::Phase::Confirming);
        QVERIFY(!f.download.holdsLiveSends());
        QTRY_COMPARE(timedOut.size(), 1);
        QCOMPARE(f.sentTexts().count(QStringLiteral("#Stop\r\n")), 1);

        f.download.stored(QStringLiteral("2"));
        QCOMPARE(succeeded.size(), 1);
        QCOMPARE(succeeded.at(0).at(0).toString(), QStringLiteral("2"));
        QVERIFY(incomplete.isEmpty());
    }

    void newFileName_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("name");
        QTest::newRow("one new") << QStringList{"1.txt", "conf"} << QStringList{"1.txt", "2.txt", "conf"} << "2.txt";
        QTest::newRow("first file") << QStringList() << QStringList{"1.txt"} << "1.txt";
        QTest::newRow("none new") << QStringList{"1.txt"} << QStringList{"1.txt"} << QString();
        QTest::newRow("two new") << QStringList{"conf"} << QStringList{"1.txt", "2.txt", "conf"} << QString();
    }
    void newFileName()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, name);
        QCOMPARE(ListDownload::newFileName(before, after), name);
    }
};

QTEST_GUILESS_MAIN(TestListDownload)
#include "tst_listdownload.moc"
