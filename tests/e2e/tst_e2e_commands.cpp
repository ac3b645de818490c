// The command list and the reference positions in the real main window, alone and
// against the simulated board.
#include "boardsim.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Drives the command list and the servo panel through the real main window, and compares the rows,
// positions and toasts with what a simulated board received. Each test first calls offline() or
// connected(), which fill the members that click() and the test body rely on, and cleanup()
// empties them again. Live moves are sent with a delay, so a test that claims nothing more was
// sent first waits until no live send is pending, then syncs with the board, and only then counts
// commands. showOnly() sets all 32 channels, so a test does not depend on which ones the window
// shows at the start.
void showOnly(ServoPanel *panel, std::initializer_list<int> channels)
{
    for (int n = 1; n <= 32; ++n)
        panel->setChannelShown(n, std::find(channels.begin(), channels.end(), n) != channels.end());
}

// visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
// grid itself. The row must be visible, or the centre lies outside the area that takes clicks.
void clickRow(ListGrid *grid, int row)
{
    const QRect r = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

class TestE2eCommands final : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardSim> m_sim;
    // Declared after m_sim, so that implicit destruction also takes the window down before the
    // board.
    std::unique_ptr<WindowProbe> m_probe;

    Tmain *offline()
    {
        m_probe = std::make_unique<WindowProbe>();
        return m_probe->open();
    }

    // Returns null when the simulator does not start, so callers check the pointer before using
    // it. The simulator has to run first because the window needs its address to connect.
    Tmain *connected(const QString &model = QStringLiteral("uart"))
    {
        m_sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--model"), model});
        if (!m_sim->start(true, false))
            return nullptr;
        m_probe = std::make_unique<WindowProbe>();
        return m_probe->openConnected(m_sim->tcpUrl());
    }

    void click(const char *button) { QTest::mouseClick(m_probe->child<QPushButton>(button), Qt::LeftButton); }

private slots:
    void cleanup()
    {
        // The window goes first, so that it closes its link while the board is still there.
        m_probe.reset();
        m_sim.reset();
    }

    void addRecordsOnlyWhatChanged()
    {
        Tmain *w = offline();
        ServoPanel *panel = w->panel().panel();
        showOnly(panel, {1, 2, 3});
        panel->servo(2)->SetServoDQ(1600);
        panel->servo(3)->SetServoDQ(1700);
        w->editor().timeBox()->setText(QStringLiteral("800"));
        click("btnaddcmd");
        // The first row has nothing to be compared with, so it holds every shown channel,
        // including channel 1, which was not moved.
        QCOMPARE(w->editor().commandList()->lines(), QStringList{QStringLiteral("#1P1500#2P1600#3P1700T800")});

        // No position changed since the last row, so the click adds nothing and explains itself
        // with a toast.
        click("btnaddcmd");
        QCOMPARE(m_probe->toast(), w->LangString(QStringLiteral("Tmain.CMDnochange")));
        QCOMPARE(w->editor().commandList()->count(), 1);

        panel->servo(2)->SetServoDQ(1650);
        panel->servo(9)->SetServoDQ(1000); // hidden: not written
        click("btnaddcmd");
        // Channels 1 and 3 still stand where the first row put them, so this row carries channel 2
        // alone.
        QCOMPARE(w->editor().commandList()->line(1), QStringLiteral("#2P1650T800"));
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 1);

        // Change rewrites the selected row with every shown channel; with none shown
        // it leaves the row alone.
        w->editor().commandGrid()->selectRow(0);
        click("btnchangcmd");
        QCOMPARE(w->editor().commandList()->line(0), QStringLiteral("#1P1500#2P1650#3P1700T800"));
        showOnly(panel, {});
        click("btnchangcmd");
        QCOMPARE(w->editor().commandList()->line(0), QStringLiteral("#1P1500#2P1650#3P1700T800"));
        // Row 0 is still selected, so the inserted row lands at index 1 and becomes the selected
        // one. With no channel shown, it holds only the time.
        click("btncmdInsert");
        QCOMPARE(w->editor().commandList()->line(1), QStringLiteral("T800"));
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 1);
    }

    void soundDelayAndClipboardItems()
    {
        Tmain *w = offline();
        auto *name = m_probe->child<QLineEdit>("editmp3name");
        // The spaces and the short number make this name invalid; the toast appears and the list
        // stays empty.
        name->setText(QStringLiteral(" 12 "));
        click("btnmp3palyadd");
        QCOMPARE(m_probe->toast(), w->LangString(QStringLiteral("Tmain.mp3nameerro")));
        QCOMPARE(w->editor().commandList()->count(), 0);

        name->setText(QStringLiteral("0005"));
        click("btnmp3palyadd");
        click("btnmp3stopadd");
        m_probe->child<QLineEdit>("delaytimes")->setText(QStringLiteral("0030"));
        click("Button2");
        // The sound name keeps its leading zeros because it is a name, while the delay is a
        // number, so 0030 is written as 30.
        QCOMPARE(w->editor().commandList()->lines(),
                 (QStringList{QStringLiteral("#MP3=0005"), QStringLiteral("#MP3-Pause"), QStringLiteral("#Delay=30")}));
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 2);

        m_probe->child<QLineEdit>("delaytimes")->setText(QStringLiteral("12a"));
        click("Button2");
        // A bad delay is reported in a message box instead of a toast. The box quotes the text
        // that was typed, and it has to be closed before the test goes on.
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        QVERIFY(TMsgFrame::CurrentMsgFrame()->Msg().contains(QLatin1StringView("12a")));
        QCOMPARE(w->editor().commandList()->count(), 3);
        TMsgFrame::CurrentMsgFrame()->btExitClick();
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());

        // Copy, Replace (an empty clipboard changes nothing), Delete, Clear.
        w->editor().commandGrid()->selectRow(0);
        m_probe->child<QAction>("ItemCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("#MP3=0005"));
        // Row 2 is the delay row, so a successful replace shows as the sound row copied over it.
        w->editor().commandGrid()->selectRow(2);
        m_probe->child<QAction>("ItemReplace")->trigger();
        QCOMPARE(w->editor().commandList()->line(2), QStringLiteral("#MP3=0005"));
        QGuiApplication::clipboard()->clear();
        m_probe->child<QAction>("ItemReplace")->trigger();
        QCOMPARE(w->editor().commandList()->line(2), QStringLiteral("#MP3=0005"));
        m_probe->child<QAction>("ItemDelete")->trigger();
        QCOMPARE(w->editor().commandList()->count(), 2);
        // The last of three rows was deleted, so the selection falls back to the new last row,
        // index 1.
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 1);
        m_probe->child<QAction>("itemclear")->trigger();
        QCOMPARE(w->editor().commandList()->count(), 0);
    }

    void numberBoxesTakeOnlyDigits()
    {
        Tmain *w = offline();
        QLineEdit *time = w->editor().timeBox();
        time->clear();
        // Typed key by key, because setText would bypass a filter that works on key events. The
        // letter, the dash and the space are dropped, which leaves 1234.
        QTest::keyClicks(time, QStringLiteral("1a2-3 4"));
        QCOMPARE(time->text(), QStringLiteral("1234"));
        // Backspace is not a digit either, yet the filter must let it through.
        QTest::keyClick(time, Qt::Key_Backspace);
        QCOMPARE(time->text(), QStringLiteral("123"));
    }

    void rowClickAppliesAndSendsTheLine()
    {
        Tmain *w = connected();
        QVERIFY(w);
        CommandListModel *list = w->editor().commandList();
        list->setLines({QStringLiteral("#1P1600#2P1700T500"), QStringLiteral("#MP3=0002"), QStringLiteral("#Delay=5"),
                        QStringLiteral("#3P+20T300")});
        // Gives channel 3 a reference other than 1500, so that the relative row below ends on a
        // value that shows which base was used.
        w->panel().panel()->Servocankao()[3] = 1480;

        clickRow(w->editor().commandGrid(), 0);
        // Each click is waited for before the next one, so the order of the received commands is
        // the order of the clicks.
        QTRY_COMPARE(m_sim->receivedCommands(), QStringList{QStringLiteral("#1P1600#2P1700T500")});
        QCOMPARE(w->panel().panel()->servo(1)->GetServoDQ(), 1600);
        QCOMPARE(w->panel().panel()->servo(2)->GetServoDQ(), 1700);
        QCOMPARE(w->editor().timeBox()->text(), QStringLiteral("500"));

        clickRow(w->editor().commandGrid(), 1);
        QTRY_COMPARE(m_sim->receivedCommands().size(), 2);
        clickRow(w->editor().commandGrid(), 2);
        QTRY_COMPARE(m_sim->receivedCommands().size(), 3);
        clickRow(w->editor().commandGrid(), 3);
        QTRY_COMPARE(m_sim->receivedCommands().size(), 4);
        QCOMPARE(m_sim->receivedCommands().mid(1),
                 (QStringList{QStringLiteral("#MP3=0002"), QStringLiteral("#Delay=5"), QStringLiteral("#3P+20T300")}));
        // The row says +20 and the reference is 1480, so the panel shows 1480 + 20 = 1500. The
        // board still received the relative text as it was written.
        QCOMPARE(w->panel().panel()->servo(3)->GetServoDQ(), 1500);
        QCOMPARE(w->editor().timeBox()->text(), QStringLiteral("300"));

        // The keyboard moves the selection only.
        QTest::keyClick(w->editor().commandGrid(), Qt::Key_Up);
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 2);
        QTRY_VERIFY(!w->panel().panel()->liveSendPending());
        // Anything the key press might have sent has reached the board once the sync returns, so a
        // count of 4 really means that nothing followed.
        QVERIFY(m_sim->syncWith(w->link()));
        QCOMPARE(m_sim->receivedCommands().size(), 4);
    }

    void referencesSetReturnedToAndReadBack()
    {
        Tmain *w = connected();
        QVERIFY(w);
        ServoPanel *panel = w->panel().panel();
        showOnly(panel, {1, 2});
        panel->servo(1)->SetServoDQ(1600);
        // Waiting after each move keeps the two from being joined in one command, which gives the
        // count below a fixed starting point.
        QTRY_COMPARE(m_sim->receivedCommands().size(), 1); // live moves
        panel->servo(2)->SetServoDQ(1400);
        QTRY_COMPARE(m_sim->receivedCommands().size(), 2);
        const qsizetype base = m_sim->receivedCommands().size();

        panel->findChild<QAction *>(QStringLiteral("MenuItem8"))->trigger();
        // Setting the references sends the shown channels' current positions after #CK with a time
        // of 1000; the copy kept in the config has no time.
        QTRY_COMPARE(m_sim->receivedCommands().mid(base), QStringList{QStringLiteral("#CK#1P1600#2P1400T1000")});
        QCOMPARE(m_probe->config(Settings::kReferPosition), QStringLiteral("#1P1600#2P1400"));
        // The offset from the reference is 0 because position and reference are now both 1600.
        QCOMPARE(panel->servo(1)->GetServoXD(), 0);
        QCOMPARE(panel->servo(2)->GetServoCK(), 1400);

        panel->servo(1)->SetServoDQ(1800);
        QTRY_COMPARE(m_sim->receivedCommands().size(), base + 2);
        panel->findChild<QAction *>(QStringLiteral("MenuItem9"))->trigger();
        // Returning sends the stored references and not the current 1800, with a time of 2000.
        QTRY_COMPARE(m_sim->receivedCommands().constLast(), QStringLiteral("#1P1600#2P1400T2000"));
        QCOMPARE(panel->servo(1)->GetServoDQ(), 1600);

        // Forget the references here, then read the board's: they come back, the
        // panel follows them, and nothing is sent in return.
        w->panel().SetReferPosition(QStringLiteral("#1P1500#2P1500"));
        // Moves channel 1 away from both the local reference of 1500 and the board's 1600, so that
        // the value read back cannot be there by chance.
        panel->servo(1)->SetServoDQ(1700);
        QTRY_COMPARE(m_sim->receivedCommands().constLast(), QStringLiteral("#1P1700T100"));
        const qsizetype before = m_sim->receivedCommands().size();
        panel->findChild<QAction *>(QStringLiteral("MenuReadCK"))->trigger();
        QTRY_COMPARE(panel->servo(1)->GetServoCK(), 1600);
        QCOMPARE(panel->servo(2)->GetServoCK(), 1400);
        QCOMPARE(panel->Servocankao()[1], 1600);
        QCOMPARE(panel->servo(1)->GetServoDQ(), 1600);
        QCOMPARE(panel->servo(1)->GetServoXD(), 0);
        QTRY_VERIFY(!panel->liveSendPending());
        QVERIFY(m_sim->syncWith(w->link()));
        // Channel 1 went from 1700 to 1600 on the panel, which would normally cause a live send;
        // only the query itself may show up.
        QCOMPARE(m_sim->receivedCommands().mid(before), QStringList{QStringLiteral("#ReCK")});
    }

    void readBackMovesThePanelAndSendsNothing()
    {
        Tmain *w = connected();
        QVERIFY(w);
        // Sent straight over the link, past the panel, so the board knows positions that the panel
        // has yet to learn.
        w->link().SendData(QStringLiteral("#3P1234#4P2100T100\r\n"));
        QTRY_COMPARE(m_sim->receivedCommands().size(), 1);
        w->panel().panel()->findChild<QPushButton *>(QStringLiteral("btnreadpwm"))->click();
        QTRY_COMPARE(w->panel().panel()->servo(3)->GetServoDQ(), 1234);
        QCOMPARE(w->panel().panel()->servo(4)->GetServoDQ(), 2100);
        // Reading positions back must leave the references alone, so channel 4 stands at 2100 with
        // its reference still 1500.
        QCOMPARE(w->panel().panel()->servo(4)->GetServoCK(), 1500);
        QTRY_VERIFY(!w->panel().panel()->liveSendPending());
        QVERIFY(m_sim->syncWith(w->link()));
        // Skips the setup command above; the read query has to be the only other one.
        QCOMPARE(m_sim->receivedCommands().mid(1), QStringList{QStringLiteral("#255PRAD")});

        w->panel().panel()->findChild<QPushButton *>(QStringLiteral("btnsl"))->click();
        w->panel().panel()->findChild<QPushButton *>(QStringLiteral("btnstop"))->click();
        QTRY_COMPARE(m_sim->receivedCommands().mid(2), (QStringList{QStringLiteral("#255PULK"), QStringLiteral("#STOP")}));
    }

    void channelDoubleClicksOnBusServoBoards_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("uart") << QStringLiteral("uart")
                              << QStringList{QStringLiteral("#12PULK"), QStringLiteral("#5PRAD"),
                                             QStringLiteral("#255PID012"), QStringLiteral("#255PID007")};
        // The same gestures on this model must send nothing.
        QTest::newRow("plain") << QStringLiteral("plain") << QStringList{};
    }
    void channelDoubleClicksOnBusServoBoards()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, expected);
        Tmain *w = connected(model);
        QVERIFY(w);
        ServoPanel *panel = w->panel().panel();
        // The signals are emitted directly, in place of real double clicks on the labels. Outside
        // move mode, the first releases servo 12 with #12PULK and the second reads servo 5 with
        // #5PRAD.
        emit panel->labDoubleClicked(12);
        emit panel->editbarnumDoubleClicked(5);
        panel->ServopanelDblClick(); // move mode on
        QVERIFY(panel->isMoveMode());
        // In move mode the first signal assigns an ID instead, padded to three digits: 12 gives
        // #255PID012 and 7 gives #255PID007. The second signal sends nothing here, so five signals
        // make four commands.
        emit panel->labDoubleClicked(12);
        emit panel->editbarnumDoubleClicked(5);
        emit panel->labDoubleClicked(7);
        // Needed above all for the model that expects no commands: an empty list proves something
        // only after the link has been drained.
        QVERIFY(m_sim->syncWith(w->link()));
        QCOMPARE(m_sim->receivedCommands(), expected);
    }
};

QTEST_MAIN(TestE2eCommands)
#include "tst_e2e_commands.moc"
