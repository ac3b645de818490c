// The timeline in the real window against the simulated board over TCP: markers
// dragged and undone, clicked without sending, the time column edited in place, a
// scrubbed pose, mirrored and smoothed rows, the smoothed list downloaded, and the
// exported pictures.
#include "boardfiles.h"
#include "boardsim.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "timeline/motionmodel.h"
#include "timeline/timelinefeature.h"
#include "timeline/timelineview.h"
#include "timeline/tsvformsmooth.h"
#include "ui/listgrid.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

namespace {
// Milliseconds to wait for the download's message, also handed to openConnected().
constexpr int kLong = 10000;
} // namespace

// Drives the whole window with mouse and key events and reads the outcome from the list model, the
// servo panel and the simulated board's log. Each test calls connected() for a fresh board and
// window, and showing() to load rows and fit the view. Tests that check traffic note the log's
// length before acting, so that what connecting sent is not counted. cleanup() then takes both
// objects down.
class TestTimelineWindow final : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardSim> m_sim;
    // Declared after the simulator, so it is also destroyed before it if cleanup() has not run.
    std::unique_ptr<WindowProbe> m_probe;

    // Starts the simulator first, because the window needs its TCP address. Returns null if the
    // simulator does not start, so callers verify the pointer before using it. The settings text
    // must be passed here, since the window is built from it.
    Tmain *connected(const QByteArray &ini = "[Config]\r\nLang=English\r\nSoftStart=0\r\n")
    {
        m_sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--model"), QStringLiteral("uart")});
        if (!m_sim->start(true, false))
            return nullptr;
        m_probe = std::make_unique<WindowProbe>(ini);
        return m_probe->openConnected(m_sim->tcpUrl(), kLong);
    }

    // The list holds lines and the timeline shows all of it.
    static TimelineView *showing(Tmain *w, const QStringList &lines)
    {
        // The rows go in before the fit, so fitAll() scales to this list and not to an earlier
        // one. Null means the view never became visible.
        w->editor().commandList()->setLines(lines);
        TimelineView *view = w->timeline().view();
        if (!QTest::qWaitForWindowExposed(w) || !view->isVisible())
            return nullptr;
        view->fitAll();
        return view;
    }

    // A marker's position in whole view pixels. A missing marker gives a point outside the view,
    // so a click there hits nothing and the checks that follow fail.
    static QPoint at(TimelineView *view, int row, int channel)
    {
        const std::optional<QPointF> p = view->markerPos({row, channel});
        return p ? p->toPoint() : QPoint(-100, -100);
    }

    // What the board received since before, marks and the identity left out.
    QStringList receivedSince(qsizetype before, Tmain *w)
    {
        // Without the sync, an empty result could just mean that a command was still on its way. A
        // failed sync returns a text that no expected list contains, so it cannot pass for
        // silence.
        if (!m_sim->syncWith(w->link()))
            return {QStringLiteral("<no sync>")};
        return m_sim->receivedCommands().mid(before);
    }

    // Lets the window run past the list's 50 ms click timer, so a send it would make
    // has been made.
    static void pastClickTimer()
    {
        QElapsedTimer clock;
        clock.start();
        // Runs the event loop while it waits, which a plain sleep would not do, so the timer can
        // fire. 200 ms leaves four times its interval.
        QTRY_VERIFY(clock.hasExpired(200));
    }

private slots:
    void cleanup()
    {
        // The window goes first, while the board it is connected to still exists.
        m_probe.reset();
        m_sim.reset();
    }

    void draggedMarkerChangesTheRowAndUndoRestoresIt()
    {
        Tmain *w = connected();
        QVERIFY(w);
        const QStringList lines{"#1P1000#2P1500T500", "#1P2000#2P1500T500", "#1P1500T500"};
        TimelineView *view = showing(w, lines);
        QVERIFY(view);
        CommandListModel *list = w->editor().commandList();
        const qsizetype before = m_sim->receivedCommands().size();

        // Up: a higher pulse for S1 in row 2, only there.
        const QPoint marker = at(view, 1, 1);
        // Catches the off-view point that at() gives for a missing marker.
        QVERIFY(view->rect().contains(marker));
        const QPoint up = marker - QPoint(0, 15);
        // Worked out before the press, from the scale the drag starts with, and capped at the
        // highest pulse a servo row may reach.
        const int pulse = std::min(2500, int(std::lround(view->pulseAtY(up.y()))));
        QTest::mousePress(view, Qt::LeftButton, {}, marker);
        QTest::mouseMove(view, marker - QPoint(0, 10));
        QTest::mouseMove(view, up);
        QTest::mouseRelease(view, Qt::LeftButton, {}, up);
        QCOMPARE(list->line(1), QStringLiteral("#1P%1#2P1500T500").arg(pulse));
        QCOMPARE(w->editor().undoAction()->text(), QStringLiteral("Undo Move S1 in row 2"));
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 1);

        // Sideways: the row's time in 10 ms steps; the rows after it start later.
        const QPoint side = at(view, 0, 2);
        QTest::mousePress(view, Qt::LeftButton, {}, side);
        QTest::mouseMove(view, side + QPoint(10, 0));
        QTest::mouseMove(view, side + QPoint(40, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, side + QPoint(40, 0));
        const QString row0 = list->line(0);
        QVERIFY(row0.startsWith(QLatin1StringView("#1P1000#2P1500T")));
        const qint64 time = row0.mid(row0.indexOf(u'T') + 1).toLongLong();
        // How many milliseconds 40 pixels make depends on the view's width, so only the direction
        // and the 10 ms grid are checked.
        QVERIFY2(time > 500 && time % 10 == 0, qPrintable(row0));
        // Playback adds 5 ms to a row's time: a row of 700 ms would let the next start at 705.
        QCOMPARE(w->timeline().model().startOf(1), time + 5);

        // Each drag is one step; Ctrl+Z takes them back in turn.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        // Only the later drag is gone; the pulse from the first one must still stand.
        QCOMPARE(list->line(0), lines[0]);
        QCOMPARE(list->line(1), QStringLiteral("#1P%1#2P1500T500").arg(pulse));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list->lines(), lines);

        // The keys nudge the selected marker: Shift and Up is 100 µs.
        view->setFocus();
        QTest::mouseClick(view, Qt::LeftButton, {}, at(view, 2, 1));
        QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(list->line(2), QStringLiteral("#1P1600T500"));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list->lines(), lines);
        // Dragging, nudging and undoing change the list only; the board hears none of it.
        QCOMPARE(receivedSince(before, w), QStringList());
    }

    void clickedMarkerSelectsTheRowAndSendsNothing()
    {
        Tmain *w = connected();
        QVERIFY(w);
        TimelineView *view = showing(w, {"#1P1000T300", "#1P2000T300", "#MP3=0001", "#1P1200T300"});
        QVERIFY(view);
        ServoPanel *panel = w->panel().panel();
        // Read before the click, to show that selecting a row with another pulse leaves the
        // panel's servo where it was.
        const int pulse = panel->servo(1)->GetServoDQ();
        const qsizetype before = m_sim->receivedCommands().size();
        QTest::mouseClick(view, Qt::LeftButton, {}, at(view, 3, 1));
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 3);
        QCOMPARE(view->selectedMarker(), (TimelineView::Marker{3, 1}));
        // Checked straight after the click, the log would be empty even with a send still pending.
        pastClickTimer();
        QCOMPARE(receivedSince(before, w), QStringList());
        QCOMPARE(panel->servo(1)->GetServoDQ(), pulse);
    }

    void timeCellEditsOnlyTheTime()
    {
        Tmain *w = connected();
        QVERIFY(w);
        const QStringList lines{"#1P1000#12P1400T500", "#Delay=20", "#1P2000T500"};
        QVERIFY(showing(w, lines));
        CommandListModel *list = w->editor().commandList();
        ListGrid *grid = w->editor().commandGrid();
        QCOMPARE(list->data(list->index(0, CommandListModel::ColumnTime)).toString(), QStringLiteral("500"));
        // The first row waits 500 + 5 ms and the delay row repeats that wait, so the third starts
        // at 1010 ms, shown in seconds.
        QCOMPARE(list->data(list->index(2, CommandListModel::ColumnStart)).toString(), QStringLiteral("1.010"));
        // A delay row has no time of its own to edit.
        QVERIFY(!(list->flags(list->index(1, CommandListModel::ColumnTime)) & Qt::ItemIsEditable));

        grid->selectRow(0);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        // The cell's editor is reached through the keyboard focus it takes when F2 opens it.
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        // The letter is not accepted, so the cell ends up with 80.
        QTest::keyClicks(editor, QStringLiteral("8x0"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(list->line(0), QStringLiteral("#1P1000#12P1400T80")); // the cell commits on the next turn
        // Both waits shrink to 85 ms, 170 together, so later start times follow the edit.
        QCOMPARE(list->data(list->index(2, CommandListModel::ColumnStart)).toString(), QStringLiteral("0.170"));
        QCOMPARE(w->editor().undoAction()->text(), QStringLiteral("Undo Change time"));
        w->editor().MenuUndoClick();
        QCOMPARE(list->lines(), lines);
    }

    void scrubbedPoseIsSentOnlyWhenAsked()
    {
        Tmain *w = connected();
        QVERIFY(w);
        TimelineView *view = showing(w, {"#1P1000#3P+100T1000", "#1P2000#3P+300T1000"});
        QVERIFY(view);
        ServoPanel *panel = w->panel().panel();
        const qsizetype before = m_sim->receivedCommands().size();
        // Halfway through the second row's move.
        const int x = int(std::lround(view->scale().xOf(1005 + 500)));
        // The pixel is rounded and seldom falls on exactly 1505 ms, so the expected pose is
        // computed from the time this pixel stands for.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(*view->playhead(), view->scale().msAt(x));
        const double ms = double(std::llround(view->scale().msAt(x))); // scrubbing reads whole milliseconds
        const auto expected = [&](double from, double to) {
            // S3's offsets resolve against 1500, giving 1600 and 1800. At 1505 ms the share is
            // 0.5: S1 stands at 1500 and S3 at 1700.
            return int(std::nearbyint(from + (to - from) * std::clamp((ms - 1005) / 1000, 0.0, 1.0)));
        };
        QCOMPARE(panel->servo(1)->GetServoDQ(), expected(1000, 2000));
        QCOMPARE(panel->servo(3)->GetServoDQ(), expected(1600, 1800));
        QVERIFY(!panel->liveSendPending());
        QCOMPARE(receivedSince(before, w), QStringList());

        // Asked to send: one throttled live move with every posed channel.
        w->findChild<QAction *>(QStringLiteral("TimelineScrubSend"))->setChecked(true);
        // Rounded up from just past the end, so the pixel cannot fall inside the move and both
        // channels hold their final pulses.
        const int x2 = int(std::ceil(view->scale().xOf(1005 + 1001))); // the move's end
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x2, 5));
        QTRY_VERIFY(!panel->liveSendPending());
        // Still counted from before the first scrub, so the single entry also shows that the
        // earlier one sent nothing.
        QCOMPARE(receivedSince(before, w), QStringList{QStringLiteral("#1P2000#3P1800T100")});
    }

    void mirrorAndSmoothAreOneStepAndDownloadAsRows()
    {
        Tmain *w = connected("[Config]\r\nLang=English\r\nSoftStart=0\r\nMirrorPairs=1-2:invert\r\n");
        QVERIFY(w);
        const QStringList lines{"#1P1000#2P1500T100", "#1P2000#2P1200T400"};
        QVERIFY(showing(w, lines));
        CommandListModel *list = w->editor().commandList();
        ListGrid *grid = w->editor().commandGrid();
        const auto selectAll = [&] {
            grid->selectRow(0);
            // Adds the remaining rows to the selected first one. The last row is looked up on each
            // call, as smoothing changes the count.
            grid->selectionModel()->select(QItemSelection(list->index(0, 0), list->index(list->count() - 1, 3)),
                                           QItemSelectionModel::Select);
        };

        // Mirrored about the references (1500), once and back.
        selectAll();
        w->timeline().mirrorRowsClick();
        // In row 1, S1 at 1000 is 500 below its reference, so S2 goes to 2000; S2 at 1500 has no
        // offset and leaves S1 at 1500.
        QCOMPARE(list->lines(), (QStringList{"#1P1500#2P2000T100", "#1P1800#2P1000T400"}));
        QCOMPARE(w->editor().undoAction()->text(), QStringLiteral("Undo Mirror rows"));
        // No new selection is made, so the rows must have stayed selected through the first
        // mirroring.
        w->timeline().mirrorRowsClick();
        QCOMPARE(list->lines(), lines);
        // Each mirroring is an undo step of its own, so two are taken back.
        w->editor().MenuUndoClick();
        w->editor().MenuUndoClick();
        QCOMPARE(list->lines(), lines);

        // Smooth previews as the settings change and keeps what OK saw.
        selectAll();
        w->timeline().smoothClick();
        TsvFormSmooth *frame = TsvFormSmooth::current();
        QVERIFY(frame);
        frame->easingBox()->setCurrentIndex(int(MotionSmoothing::Easing::Linear));
        frame->stepBox()->setValue(100);
        // 400 ms in steps of 100 make four rows: S1 climbs 250 in each and S2 falls 75.
        const QStringList smoothed{"#1P1000#2P1500T100", "#1P1250#2P1425T100", "#1P1500#2P1350T100",
                                   "#1P1750#2P1275T100", "#1P2000#2P1200T100"};
        QCOMPARE(list->lines(), smoothed); // the preview
        QVERIFY(frame->okButton()->isEnabled());
        QTest::mouseClick(frame->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!TsvFormSmooth::current());
        QCOMPARE(list->lines(), smoothed);
        QCOMPARE(w->editor().undoAction()->text(), QStringLiteral("Undo Smooth"));
        // One undo removes the whole smoothing, however many previews the settings went through.
        w->editor().MenuUndoClick();
        QCOMPARE(list->lines(), lines);
        w->editor().MenuRedoClick();
        QCOMPARE(list->lines(), smoothed);

        // The board stores exactly those rows.
        const qsizetype before = m_sim->receivedLines().size();
        QTest::mouseClick(m_probe->child<QPushButton>("btndown"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Download Success : 5\r\n"), kLong);
        QVERIFY(answer(TMsgDlgBtn::mbOK));
        const QStringList received = m_sim->receivedLines().mid(before);
        // Seven lines: the opening command, five rows and the closing one. Anything the board
        // received later is ignored.
        QCOMPARE(received.mid(0, 7), QStringList{"#Down"} + smoothed + QStringList{"#Stop"});
    }

    void cancelledSmoothLeavesTheList()
    {
        Tmain *w = connected();
        QVERIFY(w);
        const QStringList lines{"#1P1000T100", "#1P2000T400", "#1P1000T400"};
        QVERIFY(showing(w, lines));
        ListGrid *grid = w->editor().commandGrid();
        CommandListModel *list = w->editor().commandList();
        // Kept to show that a cancelled preview leaves no step on the undo stack.
        const QString undo = w->editor().undoAction()->text();
        grid->selectRow(1);
        w->timeline().smoothClick(); // one row is not enough
        QVERIFY(!TsvFormSmooth::current());
        QCOMPARE(m_probe->toast(), QStringLiteral("Select two or more rows to smooth."));
        grid->selectionModel()->select(QItemSelection(list->index(1, 0), list->index(2, 3)), QItemSelectionModel::Select);
        w->timeline().smoothClick();
        QVERIFY(TsvFormSmooth::current());
        // The preview already stands in the real list, so cancelling has to put the old rows back.
        QVERIFY(list->count() > lines.size());
        TsvFormSmooth::current()->btExitClick();
        QTRY_VERIFY(!TsvFormSmooth::current());
        QCOMPARE(list->lines(), lines);
        QCOMPARE(w->editor().undoAction()->text(), undo);
    }

    void exportsWhatIsShown()
    {
        Tmain *w = connected();
        QVERIFY(w);
        TimelineView *view = showing(w, {"#1P1000#2P2000T500", "#1P2000#2P1000T500"});
        QVERIFY(view);
        const QString png = m_probe->dir.filePath(QStringLiteral("walk.png"));
        const QString svg = m_probe->dir.filePath(QStringLiteral("walk.svg"));
        // An empty optional means success; otherwise it carries a value, as the failing export
        // below shows.
        QCOMPARE(w->timeline().exportTo(png), std::nullopt);
        QCOMPARE(w->timeline().exportTo(svg), std::nullopt);
        const QImage image(png);
        // The picture is as wide as the view and taller by the legend.
        QCOMPARE(image.size(), QSize(view->width(), view->height() + TimelineView::kLegend));
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<svg"));
        // A folder that cannot be written says why and leaves nothing behind.
        QVERIFY(w->timeline().exportTo(m_probe->dir.filePath(QStringLiteral("missing/walk.png"))).has_value());
    }
};

// Widgets need a full application object, which this macro creates before running the tests.
QTEST_MAIN(TestTimelineWindow)
#include "tst_timeline_window.moc"
