// Per-channel safety limits end to end: the real window, limited through config.ini
// and through the panel's menu, talks to the simulated board over TCP on loopback;
// the board's log shows what each path really sent.
#include "boardsim.h"
#include "boardfiles.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "panel/channelsetupframe.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>

namespace {
constexpr int kLong = 10000;

// The soft start is off: these tests look at the pulses, not at the first move's time.
const QByteArray kLimitedIni = "[Config]\r\nLang=English\r\nSoftStart=0\r\nServo1.Limits=800-2200\r\n"
                               "Servo2.Limits=1000-1800\r\n";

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
};

QTEST_MAIN(TestE2eLimits)
#include "tst_e2e_limits.moc"
