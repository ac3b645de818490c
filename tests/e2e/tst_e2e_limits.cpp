// The motion gate end to end: the real window, set up through config.ini, the channel
// setup dialog and robot profiles, talks to the simulated board over TCP on loopback;
// the board's log shows what each path really sent: limits, trim, speed limits and the
// soft start.
#include "boardsim.h"
#include "boardfiles.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "panel/channelsetupframe.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kLong = 15000;

// The soft start is off: these tests look at the pulses, not at the first move's time.
const QByteArray kLimitedIni = "[Config]\r\nLang=English\r\nSoftStart=0\r\nServo1.Limits=800-2200\r\n"
                               "Servo2.Limits=1000-1800\r\n";

// Channel 1 trimmed by +50 µs and named; channels 2 to 8 limited to 1000 µs/s. Each
// speed-limited channel starts at an unknown place, so its first move is timed over the
// longest way inside its limits, which makes every expected time exact.
QByteArray setupIni(const QByteArray &softStart)
{
    QByteArray ini = "[Config]\r\nLang=English\r\nSoftStart=" + softStart + "\r\nServo1.Trim=50\r\nServo1.Name=L knee\r\n";
    for (int n = 2; n <= 8; ++n)
        ini += "Servo" + QByteArray::number(n) + ".Speed=1000\r\n";
    return ini;
}
} // namespace

class TestE2eLimits final : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardSim> m_sim;
    std::unique_ptr<WindowProbe> m_probe;

    Tmain *connectedWindow(const QByteArray &ini)
    {
        m_sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--model"), QStringLiteral("uart")});
        if (!m_sim->start(true, false))
            return nullptr;
        m_probe = std::make_unique<WindowProbe>(ini);
        return m_probe->openConnected(m_sim->tcpUrl(), kLong);
    }

    // What the board received since the given count, marks and identity left out.
    QStringList receivedSince(qsizetype before, Tmain *w)
    {
        if (!m_sim->syncWith(w->link()))
            return {QStringLiteral("<no sync>")};
        return m_sim->receivedCommands().mid(before);
    }

private slots:
    void cleanup()
    {
        m_probe.reset();
        m_sim.reset();
    }

    void everyPathHoldsThePulsesInsideTheLimits()
    {
        Tmain *w = connectedWindow(kLimitedIni);
        QVERIFY(w);
        ServoPanel *panel = w->panel().panel();

        // Live: the slider may go to 2500, the board hears 2200.
        qsizetype before = m_sim->receivedCommands().size();
        panel->servo(1)->SetServoDQ(2500);
        QTRY_VERIFY(!panel->liveSendPending());
        QCOMPARE(receivedSince(before, w), QStringList{QStringLiteral("#1P2200T100")});

        // A row, clicked; an unlimited channel and a sound row go out as they stand.
        const QStringList rows{QStringLiteral("#1P2500#2P600#3P2500T1000"), QStringLiteral("#MP3=0001"),
                               QStringLiteral("#1P1500T100")};
        CommandListModel *list = w->editor().commandList();
        list->setLines(rows);
        QVERIFY(list->marked(0));
        QVERIFY(!list->marked(1));
        QVERIFY(!list->marked(2));
        QVERIFY(!list->data(list->index(0, 1), Qt::ToolTipRole).toString().isEmpty());
        before = m_sim->receivedCommands().size();
        m_probe->child<ListGrid>("GridCmd")->selectRow(0);
        w->editor().GridCmdClick();
        QTRY_VERIFY(m_sim->receivedCommands().size() > before);
        QCOMPARE(receivedSince(before, w), QStringList{QStringLiteral("#1P2200#2P1000#3P2500T1000")});

        // Playback.
        before = m_sim->receivedCommands().size();
        QTest::mouseClick(m_probe->child<QPushButton>("btnplay"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_probe->toast(), QStringLiteral("Play Finish"), kLong);
        QCOMPARE(receivedSince(before, w),
                 QStringList({QStringLiteral("#1P2200#2P1000#3P2500T1000"), QStringLiteral("#MP3=0001"),
                              QStringLiteral("#1P1500T100")}));

        // Download: the stored rows are the limited ones.
        before = m_sim->receivedCommands().size();
        QTest::mouseClick(m_probe->child<QPushButton>("btndown"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->receivedCommands().contains(QStringLiteral("#Stop")), kLong);
        const QStringList sent = receivedSince(before, w);
        QCOMPARE(sent.mid(0, 5),
                 QStringList({QStringLiteral("#Down"), QStringLiteral("#1P2200#2P1000#3P2500T1000"),
                              QStringLiteral("#MP3=0001"), QStringLiteral("#1P1500T100"),
                              QStringLiteral("#Stop")}));
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        QVERIFY(answer(TMsgDlgBtn::mbOK));
    }

    void limitsSetFromTheChannelMenuAreKeptAndMarkTheRows()
    {
        Tmain *w = connectedWindow("[Config]\r\nLang=English\r\nSoftStart=0\r\n");
        QVERIFY(w);
        ServoPanel *panel = w->panel().panel();
        CommandListModel *list = w->editor().commandList();
        list->setLines({QStringLiteral("#3P2400T1000")});
        QVERIFY(!list->marked(0));

        // The menu opened on channel 3 offers its limits; on the empty panel it does not.
        auto *entry = panel->findChild<QAction *>(QStringLiteral("MenuLimits"));
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Channel setup…"));
        TFServo *s3 = panel->servo(3);
        QWidget *surface = s3->parentWidget();
        emit surface->customContextMenuRequested(s3->geometry().center());
        QVERIFY(entry->isVisible());
        panel->panelMenu()->hide();
        emit surface->customContextMenuRequested(QPoint(surface->width() - 2, surface->height() - 2));
        QVERIFY(!entry->isVisible());
        panel->panelMenu()->hide();

        // Cancel changes nothing.
        w->panel().MenuLimitsClick(3);
        QTRY_VERIFY(ChannelSetupFrame::CurrentChannelSetup());
        ChannelSetupFrame *frame = ChannelSetupFrame::CurrentChannelSetup();
        QCOMPARE(frame->minimumBox()->value(), 500);
        QCOMPARE(frame->maximumBox()->value(), 2500);
        frame->minimumBox()->setValue(900);
        QTest::mouseClick(frame->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!ChannelSetupFrame::CurrentChannelSetup());
        QVERIFY(m_probe->config(QStringLiteral("Servo3.Limits")).isEmpty());

        // The maximum never falls below the minimum, whichever is typed first.
        w->panel().MenuLimitsClick(3);
        QTRY_VERIFY(ChannelSetupFrame::CurrentChannelSetup());
        frame = ChannelSetupFrame::CurrentChannelSetup();
        frame->maximumBox()->setValue(700);
        frame->minimumBox()->setValue(900);
        QCOMPARE(frame->maximumBox()->value(), 900);
        frame->maximumBox()->setValue(2000);
        QTest::mouseClick(frame->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!ChannelSetupFrame::CurrentChannelSetup());
        QCOMPARE(m_probe->config(QStringLiteral("Servo3.Limits")), QStringLiteral("900-2000"));
        QVERIFY(list->marked(0));
        QVERIFY(s3->findChild<QWidget *>(QStringLiteral("limitband"))->isVisible());

        const qsizetype before = m_sim->receivedCommands().size();
        s3->SetServoDQ(2300);
        QTRY_VERIFY(!panel->liveSendPending());
        QCOMPARE(receivedSince(before, w), QStringList{QStringLiteral("#3P2000T100")});

        // A restart keeps the limits.
        m_probe->open({QStringLiteral("--connect"), m_sim->tcpUrl()});
        QCOMPARE(m_probe->window->link().limits().range(3), (PulseLimits::Range{900, 2000}));
        QCOMPARE(m_probe->window->link().limits().range(4), PulseLimits::Range{});
    }

    void everyPathCarriesTheTrimAndKeepsTheSpeed()
    {
        Tmain *w = connectedWindow(setupIni("0"));
        QVERIFY(w);
        ServoPanel *panel = w->panel().panel();
        QVERIFY(panel->servo(1)->setupMarked());
        QCOMPARE(panel->servo(1)->channelName(), QStringLiteral("L knee"));
        QVERIFY(panel->servo(2)->setupMarked());
        QVERIFY(!panel->servo(9)->setupMarked());

        // Sliders: channel 1 trimmed; channel 2 from anywhere in 500..2500 to 2000.
        qsizetype before = m_sim->receivedCommands().size();
        panel->servo(1)->SetServoDQ(1600);
        QTRY_VERIFY(!panel->liveSendPending());
        panel->servo(2)->SetServoDQ(2000);
        QTRY_VERIFY(!panel->liveSendPending());
        QCOMPARE(receivedSince(before, w),
                 QStringList({QStringLiteral("#1P1650T100"), QStringLiteral("#2P2000T1500")}));

        // A clicked row.
        CommandListModel *list = w->editor().commandList();
        list->setLines({QStringLiteral("#1P1500#3P1000T200")});
        QVERIFY(!list->marked(0));
        before = m_sim->receivedCommands().size();
        m_probe->child<ListGrid>("GridCmd")->selectRow(0);
        w->editor().GridCmdClick();
        QTRY_VERIFY(m_sim->receivedCommands().size() > before);
        QCOMPARE(receivedSince(before, w), QStringList{QStringLiteral("#1P1550#3P1000T1500")});

        // Playback waits for the stretched time: the second row starts where the first
        // one arrived, a whole 1000 µs away.
        list->setLines({QStringLiteral("#4P2500T100"), QStringLiteral("#4P1500T100")});
        QVERIFY(list->marked(1));
        QVERIFY(list->data(list->index(1, 1), Qt::ToolTipRole).toString().contains(QStringLiteral("speed limit")));
        before = m_sim->receivedCommands().size();
        QElapsedTimer played;
        played.start();
        QTest::mouseClick(m_probe->child<QPushButton>("btnplay"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_probe->toast(), QStringLiteral("Play Finish"), kLong);
        QVERIFY(played.elapsed() >= 2000); // the first row's 2000 ms, not its 100
        QCOMPARE(receivedSince(before, w),
                 QStringList({QStringLiteral("#4P2500T2000"), QStringLiteral("#4P1500T1000")}));

        // Typed by hand.
        before = m_sim->receivedCommands().size();
        w->storage().MenuinputcmdClick();
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("#1P1000#7P2400T100")));
        QTRY_VERIFY(m_sim->receivedCommands().size() > before);
        QCOMPARE(receivedSince(before, w), QStringList{QStringLiteral("#1P1050#7P2400T1900")});

        // Download: the stored file keeps its first row's time; the speed limit acts
        // between its rows; the trim goes in.
        list->setLines({QStringLiteral("#6P2500T100"), QStringLiteral("#6P1500T100"), QStringLiteral("#1P1500T100")});
        before = m_sim->receivedCommands().size();
        QTest::mouseClick(m_probe->child<QPushButton>("btndown"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->receivedCommands().mid(before).contains(QStringLiteral("#Stop")), kLong);
        QCOMPARE(receivedSince(before, w).mid(0, 5),
                 QStringList({QStringLiteral("#Down"), QStringLiteral("#6P2500T100"), QStringLiteral("#6P1500T1000"),
                              QStringLiteral("#1P1550T100"), QStringLiteral("#Stop")}));
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        QVERIFY(answer(TMsgDlgBtn::mbOK));

        // Read back: the board reports the trimmed pulse, the panel shows what the user
        // set; channel 9, changed on the panel alone, shows when the reply is in. Every
        // place is known from then on: channel 8 moves from the board's 1500.
        {
            const auto quiet = w->link().applyQuietly();
            panel->servo(9)->SetServoDQ(1700);
        }
        QTest::mouseClick(m_probe->child<QPushButton>("btnreadpwm"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(panel->servo(9)->GetServoDQ(), 1500, kLong);
        QCOMPARE(panel->servo(1)->GetServoDQ(), 1000); // typed last: 1050 on the wire
        before = m_sim->receivedCommands().size();
        panel->servo(8)->SetServoDQ(2000);
        QTRY_VERIFY(!panel->liveSendPending());
        QCOMPARE(receivedSince(before, w), QStringList{QStringLiteral("#8P2000T500")});
    }

    // One list, two copies of a robot: the second takes the first one's profile in one
    // step, which the backup profile undoes.
    void aProfileMovesTheSetupToAnotherRobot()
    {
        QTemporaryDir shared;
        const QString profile = shared.filePath(QStringLiteral("robot-a.ini"));
        {
            WindowProbe a(setupIni("0"));
            a.open()->panel().saveProfile(profile);
            QCOMPARE(a.toast(), QStringLiteral("Robot profile saved to robot-a.ini."));
        }
        Tmain *w = connectedWindow("[Config]\r\nLang=English\r\nSoftStart=0\r\nServo3.Limits=900-2000\r\n");
        QVERIFY(w);
        QVERIFY(w->panel().loadProfile(profile));
        QVERIFY(m_probe->toast().startsWith(QStringLiteral("Robot profile robot-a.ini loaded.")));
        QCOMPARE(w->link().gate().setup(1).trim, 50);
        QCOMPARE(w->link().gate().setup(3), (ChannelSetup{{}, 0, 1000, {}}));
        QCOMPARE(m_probe->config(QStringLiteral("Servo1.Trim")), QStringLiteral("50"));
        QCOMPARE(w->panel().panel()->servo(1)->channelName(), QStringLiteral("L knee"));
        const qsizetype before = m_sim->receivedCommands().size();
        w->panel().panel()->servo(1)->SetServoDQ(1600);
        QTRY_VERIFY(!w->panel().panel()->liveSendPending());
        QCOMPARE(receivedSince(before, w), QStringList{QStringLiteral("#1P1650T100")});

        // Undo: the setup before the profile is back, and the profile is the backup now.
        QVERIFY(w->panel().restoreProfileBackup());
        QCOMPARE(w->link().gate().setup(1), ChannelSetup{});
        QCOMPARE(w->link().gate().limits().range(3), (PulseLimits::Range{900, 2000}));
        QVERIFY(!w->panel().panel()->servo(1)->setupMarked());
        QVERIFY(w->panel().restoreProfileBackup());
        QCOMPARE(w->link().gate().setup(1).trim, 50);

        // A file that is no profile changes nothing.
        const QString junk = shared.filePath(QStringLiteral("junk.ini"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Profile]\nServo1.Trim=9999\n");
        f.close();
        QVERIFY(!w->panel().loadProfile(junk));
        QCOMPARE(w->link().gate().setup(1).trim, 50);
    }

    // On by default: the first live move after connecting goes gently, the next ones
    // as asked.
    void theFirstMoveAfterConnectingIsGentle()
    {
        Tmain *w = connectedWindow("[Config]\r\nLang=English\r\n");
        QVERIFY(w);
        ServoPanel *panel = w->panel().panel();
        const qsizetype before = m_sim->receivedCommands().size();
        panel->servo(12)->SetServoDQ(1700);
        QTRY_VERIFY(!panel->liveSendPending());
        panel->servo(12)->SetServoDQ(1600);
        QTRY_VERIFY(!panel->liveSendPending());
        QCOMPARE(receivedSince(before, w),
                 QStringList({QStringLiteral("#12P1700T1800"), QStringLiteral("#12P1600T100")}));
    }
};

QTEST_MAIN(TestE2eLimits)
#include "tst_e2e_limits.moc"
