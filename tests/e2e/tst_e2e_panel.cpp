// The servo panel in the real main window: what reaches the simulated board, and what
// survives a restart through config.ini.
#include "boardsim.h"
#include "windowprobe.h"

#include "panel/colortext.h"
#include "panel/panellayouts.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSlider>
#include <QSignalSpy>
#include <QTest>

// Tests that talk to the board call connectedWindow(), act on the panel and then compare the
// simulator's log; tests of stored settings build a local WindowProbe and need no board. Log
// checks follow one order: wait until liveSendPending() is false, call syncWith(), then read
// receivedCommands(). Reading sooner could miss a command still waiting in the panel or on its
// way.
class TestE2ePanel final : public QObject
{
    Q_OBJECT

    std::unique_ptr<BoardSim> m_sim;
    // Declared after m_sim so that implicit destruction, which runs in reverse order, also takes
    // the window down before its board.
    std::unique_ptr<WindowProbe> m_probe;

    // Returns null when the simulator does not start, so each caller checks the result with
    // QVERIFY before using it. The simulator has to start first, because the window connects to
    // the URL it supplies.
    Tmain *connectedWindow()
    {
        m_sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--model"), QStringLiteral("uart")});
        if (!m_sim->start(true, false))
            return nullptr;
        m_probe = std::make_unique<WindowProbe>();
        return m_probe->openConnected(m_sim->tcpUrl());
    }

private slots:
    // Qt Test runs this after every test function and every data row, even a failed one. Tests
    // that made no board leave both pointers null, and reset() is then harmless.
    void cleanup()
    {
        m_probe.reset();
        m_sim.reset();
    }

    // The loop sets 12 values, 1500 to 1720 in steps of 20. Which of the middle ones reach the
    // board depends on timing, so the test fixes only the last command, an upper bound on the
    // count and the form of each line.
    void dragSendsTheChannelLastValue()
    {
        Tmain *w = connectedWindow();
        QVERIFY(w);
        TFServo *s5 = w->panel().panel()->servo(5);
        for (int p = 1500; p <= 1720; p += 20) {
            s5->SetServoDQ(p);
            QTest::qWait(4); // a pace: the user's drag, a change every few milliseconds
        }
        QTRY_VERIFY(m_sim->receivedCommands().contains(QStringLiteral("#5P1720T100")));
        QTRY_VERIFY(!w->panel().panel()->liveSendPending());
        QVERIFY(m_sim->syncWith(w->link()));
        const QStringList lines = m_sim->receivedCommands();
        QCOMPARE(lines.constLast(), QStringLiteral("#5P1720T100"));
        QVERIFY(lines.size() < 12); // throttled, not one per change
        for (const QString &line : lines)
            QVERIFY2(QRegularExpression(QStringLiteral("^#5P1[5-7]\\d\\dT100$")).match(line).hasMatch(),
                     qPrintable(line));

        // Channel 3 then channel 7 within the 10 ms: only channel 7 goes out.
        const qsizetype before = m_sim->receivedCommands().size();
        // No event loop runs between these two calls, so the send for channel 3 cannot go out
        // before channel 7 replaces it.
        w->panel().panel()->servo(3)->SetServoDQ(1600);
        w->panel().panel()->servo(7)->SetServoDQ(1400);
        QVERIFY(w->panel().panel()->liveSendPending());
        QTRY_VERIFY(!w->panel().panel()->liveSendPending());
        QVERIFY(m_sim->syncWith(w->link()));
        QCOMPARE(m_sim->receivedCommands().mid(before), QStringList{QStringLiteral("#7P1400T100")});
    }

    void bulkUpdatesSendNothingAndTheMasterSliderSendsOneFrame()
    {
        Tmain *w = connectedWindow();
        QVERIFY(w);
        ServoPanel *panel = w->panel().panel();
        panel->findChild<QAction *>(QStringLiteral("Menu2_17dof"))->trigger();
        panel->XMLtoServoXY(true, PanelLayouts::arm6());
        QTRY_VERIFY(!panel->liveSendPending());
        QVERIFY(m_sim->syncWith(w->link()));
        QVERIFY(m_sim->receivedCommands().isEmpty());
        // The master slider part starts from this known 1500, so moving to 1800 is a real change.
        QCOMPARE(panel->servo(1)->GetServoDQ(), 1500);

        // Only channels 1 to 3 shown.
        for (int n = 4; n <= 32; ++n)
            panel->setChannelShown(n, false);
        // Hidden channels are left out of the frame but still take the value on the panel: channel
        // 32 reads 1800 although only channels 1 to 3 are sent.
        panel->TrackBar1()->setValue(1800);
        QTRY_COMPARE(m_sim->receivedCommands(), QStringList{QStringLiteral("#1P1800#2P1800#3P1800T1000")});
        QCOMPARE(panel->servo(32)->GetServoDQ(), 1800);
        QTRY_VERIFY(!panel->liveSendPending());
        QVERIFY(m_sim->syncWith(w->link()));
        // Checked again after the sync: the sliders moved by the master must not add live commands
        // of their own.
        QCOMPARE(m_sim->receivedCommands().size(), 1);
    }

    void firstStartUsesTheDefaults()
    {
        // The settings are passed explicitly because a probe built without an argument comes up in
        // English, as restartRestoresWhatWasLeft shows, and would hide the default language.
        WindowProbe probe(QByteArray{});
        Tmain *w = probe.open();
        QCOMPARE(w->FLanguage, QStringLiteral("zh-CN"));
        QCOMPARE(w->panel().panel()->ServoXYtoString(), PanelLayouts::grid());
        for (int n = 1; n <= 32; ++n)
            QCOMPARE(w->panel().panel()->servo(n)->GetServoCK(), 1500);
        QCOMPARE(ColorText::toText(w->panel().panel()->servo(9)->GetServoColor()), QStringLiteral("Darkorchid"));
        QVERIFY(probe.child<QAction>("MenuChineseCN")->isChecked());
        QVERIFY(!w->settings().fileExists()); // nothing written until something changes
        QVERIFY(w->held().FMQ);
        QCOMPARE(w->held().uartBauds.value(3), QStringLiteral("256000"));
        QCOMPARE(w->held().nrf.value(11), QStringLiteral("#0GC1"));
    }

    void restartRestoresWhatWasLeft()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        ServoPanel *panel = w->panel().panel();
        // D is the pulse minus the reference: P1700 with D-100 gives a reference of 1700 + 100 =
        // 1800, which GetServoCK() must return after the restart.
        panel->XMLtoServoXY(true, QStringLiteral("#5SV1X333Y44P1700D-100"));
        panel->setChannelShown(9, false);
        panel->servo(2)->SetServoColor(0xFFDDA0DD);
        probe_setHost(probe, QStringLiteral("10.1.2.3"), QStringLiteral("6001"));
        w->close();

        // The panel pointer is fetched again below, since the old one belongs to the window just
        // closed.
        w = probe.open(); // a new window on the same settings folder
        panel = w->panel().panel();
        QCOMPARE(panel->servo(5)->pos(), QPoint(333, 44));
        QCOMPARE(panel->servo(5)->GetServoDQ(), 1700);
        QCOMPARE(panel->servo(5)->GetServoCK(), 1800);
        QVERIFY(!panel->channelShown(9));
        QCOMPARE(ColorText::toText(panel->servo(2)->GetServoColor()), QStringLiteral("Plum"));
        QCOMPARE(probe.child<QLineEdit>("EditHost")->text(), QStringLiteral("10.1.2.3"));
        QCOMPARE(probe.child<QLineEdit>("Editport")->text(), QStringLiteral("6001"));
        QCOMPARE(w->FLanguage, QStringLiteral("English"));
    }

    // File > Exit (Ctrl+Q) keeps what closing the window keeps: layout, references,
    // colours and the board's file list.
    void exitSavesWhatClosingSaves()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        // The spy must exist before the action is triggered, or it would miss the signal; the
        // count of exactly 1 also rules out closing twice.
        QSignalSpy closed(w, &Tmain::closed);
        ServoPanel *panel = w->panel().panel();
        panel->XMLtoServoXY(true, QStringLiteral("#5SV1X333Y44P1700D-100"));
        panel->servo(2)->SetServoColor(0xFFDDA0DD);
        probe.child<QAction>("Menuexit")->trigger();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w->isVisible());
        // The colour was set as the number 0xFFDDA0DD but is stored under its name.
        QCOMPARE(probe.config(Settings::colorKey(2)), QStringLiteral("Plum"));
        QVERIFY(probe.config(Settings::kServoSet).contains(QLatin1StringView("#5SV1X333Y44")));
        QVERIFY(probe.config(Settings::kReferPosition).contains(QLatin1StringView("#5P1800")));
        QCOMPARE(probe.config(Settings::kFileList), QStringLiteral("{\"FileList\":[]}"));
    }

    void damagedSettingsStillStart_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("bad angle and colour") << QByteArray("[Config]\nServoShowAngle=1\nServoAngle=abc\n"
                                                            "Servo3.Color=notacolour\nServoSet=#1SVX\n");
        // The length is given because the data begins with a zero byte; without it QByteArray
        // would stop there and the row would test an empty file.
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[Con\x01\nfig]=\n\n==\n", 15);
        // The four escaped bytes in the path are not valid UTF-8, and the angle has spaces around
        // it; neither may stop the window from opening.
        QTest::newRow("gbk from another program")
            << QByteArray("[Config]\r\nLang=English\r\nImageUrl=/nowhere/\xB1\xB3\xBE\xB0.png\r\nServoShowAngle=1\r\n"
                          "ServoAngle= 270 \r\n");
    }
    void damagedSettingsStillStart()
    {
        QFETCH(QByteArray, ini);
        WindowProbe probe(ini);
        Tmain *w = probe.open();
        TFServo *s3 = w->panel().panel()->servo(3);
        QVERIFY(s3);
        // One check serves all rows: the angle must be one of the two accepted values, unless the
        // angle display is off. The text "abc" must therefore not leave some other number in use.
        QVERIFY(s3->GetServoAngle() == 180 || s3->GetServoAngle() == 270 || !s3->GetServoShowJD());
        // No row holds a valid colour for channel 3, so "notacolour" has to end in the same
        // default as a missing entry.
        QCOMPARE(ColorText::toText(s3->GetServoColor()), QStringLiteral("Cornflowerblue"));
    }

    void angleDisplayFromSettings()
    {
        WindowProbe probe("[Config]\nServoShowAngle=1\nServoAngle=270\n");
        Tmain *w = probe.open();
        for (int n = 1; n <= 32; ++n) {
            QVERIFY(w->panel().panel()->servo(n)->GetServoShowJD());
            QCOMPARE(w->panel().panel()->servo(n)->GetServoAngle(), 270);
        }
        // The same angle with the display switched off: a stored angle alone must not turn it on.
        WindowProbe off("[Config]\nServoShowAngle=0\nServoAngle=270\n");
        QVERIFY(!off.open()->panel().panel()->servo(1)->GetServoShowJD());
    }

private:
    // Needs an opened probe, as it uses probe.window. QLineEdit::setText() does not emit the
    // signals of user editing, so the settings are written directly as well as the fields.
    static void probe_setHost(WindowProbe &probe, const QString &host, const QString &port)
    {
        probe.child<QLineEdit>("EditHost")->setText(host);
        probe.child<QLineEdit>("Editport")->setText(port);
        probe.window->settings().setTcpHost(host);
        probe.window->settings().setTcpPort(port);
    }
};

QTEST_MAIN(TestE2ePanel)
#include "tst_e2e_panel.moc"
