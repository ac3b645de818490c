// The keyboard in the real window: the file shortcuts, the list's own keys, Tab through
// the command bar and Enter in the host and port boxes.
#include "boardsim.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "link/boardlink.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QApplication>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

// Drives a real main window with synthetic key and mouse events and checks what comes of them:
// action signals, list rows, focus and, where a link is needed, the commands a simulated board
// received. A test puts its WindowProbe, and a BoardSim if it needs one, into the two members, and
// cleanup() drops them before the next test or data row. Every window goes through active() before
// it gets keys, because shortcuts and focus work only in the active window.
class TestKeyboard final : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardSim> m_sim;
    std::unique_ptr<WindowProbe> m_probe;

    // Passes a null window through and turns a timeout into null, so one QVERIFY in the caller
    // covers both failures. QVERIFY cannot be used here, as it returns from a void function.
    Tmain *active(Tmain *w)
    {
        if (!w)
            return nullptr;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }

    // The simulator has to run first, because the window connects to its URL. Null means that the
    // board, the connection or the activation failed.
    Tmain *connected()
    {
        m_sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--model"), QStringLiteral("uart")});
        if (!m_sim->start(true, false))
            return nullptr;
        m_probe = std::make_unique<WindowProbe>();
        return active(m_probe->openConnected(m_sim->tcpUrl()));
    }

private slots:
    // Qt Test runs this after each test function and each data row, failed ones too. The window
    // goes before the board its link talks to.
    void cleanup()
    {
        m_probe.reset();
        m_sim.reset();
    }

    // The entry column holds the action's object name for findChild, not its caption, so the test
    // does not depend on the language.
    void fileShortcutsTriggerTheirEntries_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Open") << QKeySequence(Qt::CTRL | Qt::Key_O) << "Menuopen";
        QTest::newRow("Save") << QKeySequence(Qt::CTRL | Qt::Key_S) << "Menusave";
        QTest::newRow("Save As") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << "Menusaveas";
        QTest::newRow("Close") << QKeySequence(Qt::CTRL | Qt::Key_W) << "Menuclose";
        QTest::newRow("Exit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "Menuexit";
    }

    void fileShortcutsTriggerTheirEntries()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, entry);
        m_probe = std::make_unique<WindowProbe>();
        Tmain *w = active(m_probe->open());
        QVERIFY(w);
        auto *action = w->findChild<QAction *>(entry);
        QVERIFY(action);
        // Only the key's route is under test: the entry's own handler (a file dialog,
        // the end of the program) stays out of it.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        // The spy must come after the disconnect above, which drops every connection of the signal
        // and would take the spy's along.
        QSignalSpy triggered(action, &QAction::triggered);
        // The shortcut of a disabled action does not fire, so the keys wait until the entry is
        // enabled.
        QTRY_VERIFY(action->isEnabled());
        QTest::keySequence(w->editor().commandGrid(), keys);
        QCOMPARE(triggered.count(), 1);

        // A message box on screen holds every shortcut of the window beneath it.
        fxMessageDlg(w->messageLayer(), QStringLiteral("Busy"), TMsgDlgType::mtInformation,
                     msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        // The keys go to whatever holds the focus now that the box is up. The count staying at 1
        // shows that the shortcut did not get through.
        QTest::keySequence(QApplication::focusWidget(), keys);
        QCOMPARE(triggered.count(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    // The steps build on each other: two Downs from row 0 select row 2, Enter sends that row, and
    // Del then removes it.
    void listKeysDeleteMoveSendAndPlay()
    {
        Tmain *w = connected();
        QVERIFY(w);
        CommandListModel *list = w->editor().commandList();
        ListGrid *grid = w->editor().commandGrid();
        list->setLines({QStringLiteral("#1P1600T100"), QStringLiteral("#1P1700T100"), QStringLiteral("#1P1800T100"),
                        QStringLiteral("#1P1900T100")});
        grid->setFocus();
        grid->selectRow(0);

        // Arrows move the selection and send nothing.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->selectedRow(), 2);
        // Syncing with the board first gives a command still on its way time to show up. Without
        // it the empty list below would prove little.
        QVERIFY(m_sim->syncWith(w->link()));
        QVERIFY(m_sim->receivedCommands().isEmpty());
        QCOMPARE(w->panel().panel()->servo(1)->GetServoDQ(), 1500);

        // Enter sends the row as a click does.
        QTest::keyClick(grid, Qt::Key_Return);
        // The whole list is compared, so exactly one command may have arrived since the start: the
        // two Downs added nothing and Enter sent its row once.
        QTRY_COMPARE(m_sim->receivedCommands(), QStringList{QStringLiteral("#1P1800T100")});
        QCOMPARE(w->panel().panel()->servo(1)->GetServoDQ(), 1800);

        // Del takes the selected row out.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(list->lines(), (QStringList{QStringLiteral("#1P1600T100"), QStringLiteral("#1P1700T100"),
                                             QStringLiteral("#1P1900T100")}));

        // Space starts playback and stops it again.
        auto *play = m_probe->child<QPushButton>("btnplay");
        // The button's caption serves as the sign of the playback state: Stop while playing, Play
        // when idle.
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(play->text(), QStringLiteral("Stop"));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(play->text(), QStringLiteral("Play"));

        // In a text box the same keys stay the box's own.
        QLineEdit *time = w->editor().timeBox();
        time->setFocus();
        QTest::keyClick(time, Qt::Key_Delete);
        // Three rows are what the earlier Del left of the four, so this one removed nothing.
        QCOMPARE(list->count(), 3);
    }

    void tabReachesEveryButtonOfTheCommandBar()
    {
        m_probe = std::make_unique<WindowProbe>();
        Tmain *w = active(m_probe->open());
        QVERIFY(w);
        w->editor().timeBox()->setFocus();
        QSet<QString> reached;
        // The walk ends at the list, so the names checked below must all come up between the time
        // box and the list, in whatever order. The limit of 200 ends the loop if Tab never gets
        // there.
        for (int i = 0; i < 200 && !reached.contains(QStringLiteral("GridCmd")); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget()->objectName());
        }
        for (const char *name : {"btnaddcmd", "btnchangcmd", "btncmdInsert", "btndown", "btnplay", "btncplay",
                                 "delaytimes", "Button2", "editmp3name", "btnmp3paly", "btnmp3palyadd", "btnmp3stop",
                                 "btnmp3stopadd", "GridCmd"})
            QVERIFY2(reached.contains(QLatin1StringView(name)), name);

        // A click on a bar button leaves the focus on the list, where its keys work.
        QWidget *grid = w->editor().commandGrid();
        // The list has the focus before the click, so finding it there afterwards shows that the
        // button did not take it.
        grid->setFocus();
        QTest::mouseClick(m_probe->child<QPushButton>("btnaddcmd"), Qt::LeftButton);
        QVERIFY(grid->hasFocus());
    }

    // F6 and Shift+F6 move round the window's panes, where Tab would take about a
    // hundred presses; each pane gets back the control last focused in it.
    void f6MovesBetweenThePanes()
    {
        m_probe = std::make_unique<WindowProbe>();
        Tmain *w = active(m_probe->open());
        QVERIFY(w);
        QWidget *panel = w->panel().panel();
        QWidget *list = w->editor().commandGrid();
        QWidget *bar = m_probe->child<QWidget>("Layoutcmdbar");
        QWidget *tools = m_probe->child<QWidget>("ToolBar1");
        // A pane counts as focused when the focus is on the pane itself, as with the list, or on a
        // control anywhere inside it.
        const auto focusIn = [](QWidget *pane) {
            const QWidget *f = QApplication::focusWidget();
            return f && (f == pane || pane->isAncestorOf(f));
        };
        // Sends the key to the control focused at that moment, so presses can be chained from pane
        // to pane. The name returned is that of the new focus, for the failure message.
        const auto press = [](QKeyCombination keys) {
            QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none");
        };
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // Four presses make one full round and end on the list again, which is where the backward
        // round below has to start.
        for (QWidget *pane : {bar, tools, panel, list}) {
            const QString at = press(Qt::Key_F6);
            QVERIFY2(focusIn(pane), qPrintable(pane->objectName() + QStringLiteral(" wanted, at ") + at));
        }
        for (QWidget *pane : {panel, tools, bar, list}) {
            const QString at = press(Qt::SHIFT | Qt::Key_F6);
            QVERIFY2(focusIn(pane), qPrintable(pane->objectName() + QStringLiteral(" wanted, at ") + at));
        }

        // The play button lies inside the bar, so coming back to it shows that the pane remembered
        // its control and did not just focus some default one.
        QWidget *play = m_probe->child<QPushButton>("btnplay");
        play->setFocus();
        press(Qt::Key_F6);
        QVERIFY(focusIn(tools));
        press(Qt::SHIFT | Qt::Key_F6);
        QVERIFY(play->hasFocus());
    }

    void enterInThePortBoxConnects()
    {
        m_sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(m_sim->start(true, false));
        m_probe = std::make_unique<WindowProbe>();
        Tmain *w = active(m_probe->open());
        QVERIFY(w);
        auto *devices = m_probe->child<QComboBox>("ComboBoxDeviceName");
        // The device list may be filled after the window opens. findText gives -1 until the entry
        // is there, and selecting that index would clear the choice.
        QTRY_VERIFY(devices->findText(QStringLiteral("TCP")) >= 0);
        devices->setCurrentIndex(devices->findText(QStringLiteral("TCP")));
        auto *host = m_probe->child<QLineEdit>("EditHost");
        auto *port = m_probe->child<QLineEdit>("Editport");
        host->setText(QStringLiteral("127.0.0.1"));
        port->setText(QString::number(m_sim->tcpPort()));
        port->setFocus();
        QTest::keyClick(port, Qt::Key_Return);
        QTRY_VERIFY(w->link().isOpen());
        // An open link is not yet an identified board, so the test waits for the firmware version
        // as well.
        QTRY_VERIFY(!w->link().identity().firmwareversion.isEmpty());

        // Enter again keeps the link: the button is the way to drop it.
        QTest::keyClick(host, Qt::Key_Return);
        // If Enter had dropped the link, the sync or the check after it would fail. The key goes
        // to the host box this time, so both boxes are covered.
        QVERIFY(m_sim->syncWith(w->link()));
        QVERIFY(w->link().isOpen());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
