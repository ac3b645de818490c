// Playback from the host: the real main window plays its list to the simulated board
// over TCP on loopback, and the board's time log shows when each row arrived.
#include "boardsim.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "editor/engineplayback.h"
#include "ui/listgrid.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTest>

namespace {
// Generous: the tests share a loaded machine; the benchmark holds the tight figures.
constexpr qint64 kSlack = 150;
// Upper bound in milliseconds for a wait. The QTRY macros return as soon as their condition holds,
// so the large value costs time only when a test fails.
constexpr int kLong = 10000;
} // namespace

// Each test builds its own board and window, so no list, link or log carries over to the next. The
// helpers turn the board's event log into rows with arrival times, and the tests compare the gaps
// between neighbouring rows, not absolute times.
class TestE2ePlayback final : public QObject
{
    Q_OBJECT

    struct Arrival
    {
        // The stamp the board gave the event. Only differences between two stamps are used, so its
        // zero point does not matter.
        qint64 ms;
        QString line;
    };

    // The rows that arrived, without the identity query sent on connecting.
    static QList<Arrival> rows(const BoardSim &sim)
    {
        // Three kinds of event are left out: those that are not "rx ", the identity query, and the
        // marks that syncWith puts on the link. Cutting the first three characters removes "rx ",
        // so a kept line can be compared directly with a list row.
        QList<Arrival> out;
        for (const BoardSim::Event &e : sim.events()) {
            if (e.what.startsWith(QLatin1StringView("rx ")) && !e.what.startsWith(QLatin1StringView("rx #Veri"))
                && !BoardSim::isMark(QStringView(e.what).mid(3)))
                out.append({e.ms, e.what.mid(3)});
        }
        return out;
    }

    static Tmain *connected(WindowProbe &probe, const BoardSim &sim)
    {
        // Once the identity is in, nothing but the rows crosses the link.
        return probe.openConnected(sim.tcpUrl(), kLong);
    }

    // Needs at least from + 2 entries in got. A failed check returns from this helper only; the
    // calling test then goes on to its next line.
    static void expectGap(const QList<Arrival> &got, int from, qint64 wait)
    {
        // With a wait of 1005, a gap from 855 to 1155 ms passes.
        const qint64 gap = got[from + 1].ms - got[from].ms;
        QVERIFY2(qAbs(gap - wait) <= kSlack,
                 qPrintable(QStringLiteral("row %1 to %2: %3 ms, expected %4").arg(from).arg(from + 1).arg(gap).arg(wait)));
    }

    // The times differ by at least 200 ms, more than kSlack, so a gap that took its wait from the
    // wrong row would fail.
    static const QStringList &threeRows()
    {
        static const QStringList rows{QStringLiteral("#1P1500T1000"), QStringLiteral("#2P1600T500"),
                                      QStringLiteral("#3P1700T800")};
        return rows;
    }

private slots:
    void playOnceWaitsEachRowsTime()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        // The first argument asks for the TCP end, the second for the pseudo-terminal.
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = connected(probe, sim);
        QVERIFY(w);
        w->editor().commandList()->setLines(threeRows());
        auto *play = probe.child<QPushButton>("btnplay");
        QVERIFY(play->isEnabled());
        QTest::mouseClick(play, Qt::LeftButton);
        // Read without waiting: the caption has to change within the click itself. The button that
        // was not pressed keeps its own caption.
        QCOMPARE(play->text(), QStringLiteral("Stop"));
        QCOMPARE(probe.child<QPushButton>("btncplay")->text(), QStringLiteral("Cycle Play"));

        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Play Finish"), kLong);
        QCOMPARE(play->text(), QStringLiteral("Play"));
        QVERIFY(!w->editor().playback()->isActive());
        // The panel and the time box show the row last played.
        QCOMPARE(w->editor().timeBox()->text(), QStringLiteral("800"));
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 2);
        QCOMPARE(w->panel().panel()->servo(3)->GetServoDQ(), 1700);

        // The window can be done before the last row shows in the board's log, so the count is
        // waited for and the log is read again afterwards.
        QTRY_COMPARE(rows(sim).size(), 3);
        const QList<Arrival> got = rows(sim);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(got[i].line, threeRows()[i]);
        // The expected gap is the earlier row's T value plus 5 ms: T1000 gives 1005 and T500 gives
        // 505. The last row has no follower, so its 800 cannot be measured here.
        expectGap(got, 0, 1005);
        expectGap(got, 1, 505);
    }

    void cyclePlayStartsOverAndPlayStopsIt()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = connected(probe, sim);
        QVERIFY(w);
        w->editor().commandList()->setLines(threeRows());
        auto *play = probe.child<QPushButton>("btnplay");
        auto *cycle = probe.child<QPushButton>("btncplay");
        QTest::mouseClick(cycle, Qt::LeftButton);
        QCOMPARE(cycle->text(), QStringLiteral("Stop"));
        QCOMPARE(play->text(), QStringLiteral("Play"));
        // A language pass keeps the captions true to the state.
        w->MenuEnglishClick();
        QCOMPARE(cycle->text(), QStringLiteral("Stop"));

        // Five rows are one full pass and two rows of the next, enough to measure the step from
        // the last row back to the first.
        QTRY_VERIFY_WITH_TIMEOUT(rows(sim).size() >= 5, kLong);
        // Play stops a cycle too, resets both captions and clears the cycle.
        QTest::mouseClick(play, Qt::LeftButton);
        QCOMPARE(cycle->text(), QStringLiteral("Cycle Play"));
        QCOMPARE(play->text(), QStringLiteral("Play"));
        QVERIFY(!w->editor().playback()->isActive());
        QVERIFY(!w->editor().playback()->Playxh());
        QVERIFY(!w->editor().playback()->isArmed()); // no later row can go out
        // This has to come before the log is copied: a row still on its way would otherwise arrive
        // later and look like one sent after the stop.
        QVERIFY(sim.syncWith(w->link())); // the rows sent before the stop are all in

        QList<Arrival> got = rows(sim);
        // More than five rows may be in, so only the first five are compared. Index 3 maps to row
        // 0 and index 4 to row 1, the start of the second pass.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(got[i].line, threeRows()[i % 3]);
        // The gap from index 2 to 3 crosses the wrap and follows the third row's T800, giving 805.
        // The next one follows the first row again, giving 1005.
        expectGap(got, 2, 805);
        expectGap(got, 3, 1005);
        // A stop by hand must not announce a finished list. It also means that the wait for this
        // toast further down cannot be met by an old one.
        QVERIFY(probe.toast() != QLatin1StringView("Play Finish"));
        QCoreApplication::processEvents();
        QCOMPARE(rows(sim).size(), got.size());

        // The next Play runs once.
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Play Finish"), kLong);
        // Exactly one pass of three rows was added; a cycle flag left set would have kept the list
        // going.
        QCOMPARE(rows(sim).size(), got.size() + 3);
    }

    void soundAndDelayLinesPace_data()
    {
        QTest::addColumn<QStringList>("list");
        // Entry i is the wait between rows i and i + 1, so a list of n rows has n - 1 gaps.
        QTest::addColumn<QList<qint64>>("gaps");
        QTest::newRow("a lone sound line ends at once") << QStringList{"#MP3=0001"} << QList<qint64>{};
        // T300 gives 305, the delay line repeats that 305, and T600 gives 605. The final T100 has
        // no follower to measure.
        QTest::newRow("a delay keeps the wait before it")
            << QStringList{"#1P1500T300", "#Delay=5", "#2P1600T600", "#3P1000T100"} << QList<qint64>{305, 305, 605};
        // Both sound lines wait 1000, without the 5 ms that is added to a T value.
        QTest::newRow("a sound line waits a second")
            << QStringList{"#MP3=0002", "#MP3-Pause", "#1P1500T100"} << QList<qint64>{1000, 1000};
    }
    void soundAndDelayLinesPace()
    {
        QFETCH(QStringList, list);
        QFETCH(QList<qint64>, gaps);
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = connected(probe, sim);
        QVERIFY(w);
        w->editor().commandList()->setLines(list);
        QTest::mouseClick(probe.child<QPushButton>("btnplay"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Play Finish"), kLong);
        // Sound and delay lines reach the board as rows of their own, so the count equals the
        // whole list.
        QTRY_COMPARE(rows(sim).size(), list.size());
        const QList<Arrival> got = rows(sim);
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(got[i].line, list[i]);
        for (int i = 0; i < gaps.size(); ++i)
            expectGap(got, i, gaps[i]);
    }

    void refusedWithoutRowsOrLink_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no link") << false << QStringList{"#1P1500T100"} << "Please Connect online first!";
        QTest::newRow("empty list") << true << QStringList{} << "List is empty";
        // With both reasons present, the empty list is reported, which fixes the order of the two
        // checks.
        QTest::newRow("empty list, no link") << false << QStringList{} << "List is empty";
    }
    void refusedWithoutRowsOrLink()
    {
        QFETCH(bool, link);
        QFETCH(QStringList, list);
        QFETCH(QString, toast);
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = link ? connected(probe, sim) : probe.open();
        QVERIFY(w);
        w->editor().commandList()->setLines(list);
        for (const char *name : {"btnplay", "btncplay"}) {
            auto *button = probe.child<QPushButton>(name);
            // Taken before the click, since a refused start must leave the caption as it was.
            const QString caption = button->text();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(probe.toast(), toast);
            QCOMPARE(button->text(), caption);
            QVERIFY(!w->editor().playback()->isActive());
            QVERIFY(!w->editor().playback()->isArmed());
        }
        // Without a link there is nothing to carry the mark. With one, the sync makes sure that an
        // empty log does not just mean a row is still under way.
        if (link)
            QVERIFY(sim.syncWith(w->link()));
        QVERIFY(rows(sim).isEmpty());
    }

    void listBeingDownloadedIsNotPlayed()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = connected(probe, sim);
        QVERIFY(w);
        // Looked up in the window's own text table, so the test does not depend on the wording.
        const QString busy = w->LangString(QStringLiteral("Tmain.ListBusy"));
        w->editor().commandList()->setLines({QStringLiteral("#1P1500T200"), QStringLiteral("#1P1600T200")});
        // Read-only is the state that stands for a running download here; no real download is
        // started.
        w->editor().commandList()->setReadOnly(true);
        QTest::mouseClick(probe.child<QPushButton>("btnplay"), Qt::LeftButton);
        QCOMPARE(probe.toast(), busy);
        QVERIFY(!w->editor().playback()->isActive());

        // A download that starts while the list plays stops it before the next row.
        w->editor().commandList()->setReadOnly(false);
        // Playback selects the row it plays, so this handler locks the list in the middle of the
        // run, right as a row becomes current.
        QObject::connect(w->editor().commandGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged, w,
                         [w] { w->editor().commandList()->setReadOnly(true); });
        QTest::mouseClick(probe.child<QPushButton>("btncplay"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->editor().playback()->isActive(), kLong);
        QCOMPARE(probe.toast(), busy);
        QCOMPARE(probe.child<QPushButton>("btncplay")->text(), QStringLiteral("Cycle Play"));
        QVERIFY(!w->editor().playback()->isArmed()); // no later row can go out
        QVERIFY(sim.syncWith(w->link()));
        // The row that was current when the list was locked went out, and the second one did not.
        QCOMPARE(rows(sim).size(), 1);
    }

    void linkDroppedWhilePlayingStopsIt()
    {
        // The board hangs up after the identity query and two rows.
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart"), QStringLiteral("--drop-after"),
                      QStringLiteral("3")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = connected(probe, sim);
        QVERIFY(w);
        // The list is longer than the two rows the board accepts, and it is cycled, so playback
        // cannot run out by itself before the link drops.
        w->editor().commandList()->setLines({QStringLiteral("#1P1500T400"), QStringLiteral("#1P1600T400"),
                                    QStringLiteral("#1P1700T400"), QStringLiteral("#1P1800T400")});
        auto *cycle = probe.child<QPushButton>("btncplay");
        QTest::mouseClick(cycle, Qt::LeftButton);
        QCOMPARE(cycle->text(), QStringLiteral("Stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->editor().playback()->isActive(), kLong);
        QCOMPARE(cycle->text(), QStringLiteral("Cycle Play"));
        QCOMPARE(probe.child<QPushButton>("btnplay")->text(), QStringLiteral("Play"));
        QVERIFY(!w->link().links().isOpen());
        QCOMPARE(rows(sim).size(), 2);
    }
};

// Supplies main() and runs each private slot as a test; a slot ending in _data fills the table for
// the slot it is named after. The moc include below it is needed because the Q_OBJECT class is
// defined in a source file, and it must follow the class.
QTEST_MAIN(TestE2ePlayback)
#include "tst_e2e_playback.moc"
