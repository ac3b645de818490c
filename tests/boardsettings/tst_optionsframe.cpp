// The options dialog offscreen over a window, wired to a controller whose link is a
// recorder: what it shows at opening, what each click sends, what the replies tick and
// what its close saves.
#include "boardsettings/boardsettingsdialogs.h"
#include "boardsettings/tsvformoptions.h"
#include "boardsettingsfixture.h"
#include "ui/closecross.h"
#include "ui/tmsgframe.h"
#include "support/layerwindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Base of the tests here: a case fills the held values and the identity, opens the dialog through
// `dialogs`, clicks it or feeds replies with tick(), then reads `sent`, the notices, memory and
// config.ini. The member order matters: `dialogs` is built from the window's layer and the base's
// controller, so both must exist before it, and it is destroyed ahead of them.
struct OptionsFixture : BoardSettingsFixture
{
    LayerWindow window;
    BoardSettingsDialogs dialogs{window.layer, *controller, QStringLiteral("English")};

    OptionsFixture()
    {
        // With this identity the dialog shows the bus servo section and the USB buttons, as
        // gates() checks, so the click tests can reach them. A case that needs another identity
        // sets it before opening.
        identity.boardtype = QStringLiteral("1");
        identity.firmwareversion = QStringLiteral("V1170316");
    }
    // Takes "key=value" strings and puts them in memory only; config.ini is not touched. The cut
    // is at the first '=', so a value may hold further ones.
    void remember(const QStringList &values)
    {
        for (const QString &v : values)
            hold(v.section(u'=', 0, 0), v.section(u'=', 1));
    }
};

// Index 0 is UART 1. A group with nothing ticked gives an empty string.
QStringList tickedRates(const TsvFormOptions *f)
{
    return {f->tickedRate(1), f->tickedRate(2), f->tickedRate(3), f->tickedRate(4)};
}

} // namespace

class TestOptionsFrame final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and every data row. The open dialog is found through a static
    // accessor and a second request is refused while one is open, so a dialog left by the case
    // before would spoil the next; the retry runs the event loop until it is gone.
    void init() { QTRY_VERIFY(!TsvFormOptions::OptionsFrame()); }

    void openingTicks_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<bool>("buzzerDisabled");
        // The buzzer key and its box run opposite ways: FMQ=0 means the buzzer is off, so the
        // "disable" box is ticked.
        QTest::newRow("57600, 9600, 115200, 256000, buzzer off")
            << QStringList{"Baud1=57600", "Baud2=9600", "Baud3=115200", "Baud4=256000", "FMQ=0"}
            << QStringList{"57600", "9600", "115200", "256000"} << true;
        // Only Baud4 is held here, so the other three groups show 9600, while 4800 leaves the
        // fourth group empty instead of falling back to another button.
        QTest::newRow("a rate no button offers ticks nothing in its group")
            << QStringList{"Baud4=4800", "FMQ=1"} << QStringList{"9600", "9600", "9600", ""} << false;
    }
    void openingTicks()
    {
        QFETCH(QStringList, values);
        OptionsFixture f;
        f.remember(values);
        f.remember({"DelaySendTime=120", "DonotTipAGF=1", "ServoShowAngle=1", "ServoAngle=270"});
        QPointer<TsvFormOptions> frame = f.dialogs.ShowOptionsFrame();
        QVERIFY(frame && frame->isVisible());
        QTEST(tickedRates(frame), "ticked");
        QTEST(frame->buzzerBox()->isChecked(), "buzzerDisabled");
        QCOMPARE(frame->delayBox()->value(), 120);
        QVERIFY(frame->agfBox()->isChecked());
        QVERIFY(frame->showAngleBox()->isChecked());
        QCOMPARE(frame->angleBox()->text(), QStringLiteral("270"));
        // ServoAngle fills the text box alone. The mode buttons follow ServoMode, which is not
        // held here, so the angle of 270 must not tick the 270 button.
        for (int degrees : {180, 270, 360})
            QVERIFY(!frame->modeButton(degrees)->isChecked());
        // A second request keeps the open dialog.
        QVERIFY(!f.dialogs.ShowOptionsFrame());
        // Ticking the buttons from the held values must not take the path of a click, or opening
        // the dialog would already send commands to the board.
        QVERIFY(f.sent.isEmpty());
    }

    void gates_data()
    {
        QTest::addColumn<QString>("boardtype");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("busServo");
        QTest::addColumn<bool>("usb");
        // The last six digits of the firmware string are the date: 170316 is 16 March 2017, the
        // first row's firmware, and 170315 is the day before.
        QTest::newRow("UART board, 16 March 2017") << "1"
                                                   << "V1170316" << true << true;
        QTest::newRow("other board, a day older") << "0"
                                                  << "V1170315" << false << false;
        // Empty strings count as a board that has neither feature, so both parts stay hidden.
        QTest::newRow("no identity reply yet") << ""
                                               << "" << false << false;
    }
    void gates()
    {
        OptionsFixture f;
        QFETCH(QString, boardtype);
        QFETCH(QString, firmware);
        // Set before opening, because the visibility is checked at once, with no reply or tick in
        // between.
        f.identity.boardtype = boardtype;
        f.identity.firmwareversion = firmware;
        TsvFormOptions *frame = f.dialogs.ShowOptionsFrame();
        QTEST(frame->busServoSection()->isVisible(), "busServo");
        for (int uart = 1; uart <= 4; ++uart)
            QTEST(frame->usbButton(uart)->isVisible(), "usb");
        // The panel holds what it shows.
        QVERIFY(frame->dialogs()->rect().contains(frame->okButton()->geometry().translated(
            frame->okButton()->parentWidget()->mapTo(frame->dialogs(), QPoint()))));
    }

    // The recorder keeps the commands in click order, so one comparison at the end covers both the
    // text of each command and that no click sent twice or not at all.
    void clicksSend()
    {
        OptionsFixture f;
        TsvFormOptions *frame = f.dialogs.ShowOptionsFrame();
        // mouseClick sends a press and a release at the middle of the widget and so passes its hit
        // test; click() skips that and triggers the button directly.
        QTest::mouseClick(frame->rateButton(2, u"38400"_qs), Qt::LeftButton);
        frame->rateButton(4, u"256000"_qs)->click();
        frame->rateButton(1, u"9600"_qs)->click(); // the ticked one sends all the same
        // The number in the command does not grow with the angle: 180 sends PMOD2, 270 sends PMOD0
        // and 360 sends PMOD4.
        frame->modeButton(180)->click();
        frame->modeButton(270)->click();
        frame->modeButton(360)->click();
        frame->usbButton(2)->click();
        // On the box itself: the check box is wider than its caption.
        QTest::mouseClick(frame->buzzerBox(), Qt::LeftButton, {},
                          QPoint(8, frame->buzzerBox()->height() / 2));
        // The first click ticked the box and sent FMQDISABLE; this one clears it and sends
        // FMQENABLE, which is why FMQ ends up held as 1.
        frame->buzzerBox()->click();
        frame->readButton()->click();
        QCOMPARE(f.sent,
                 QStringList({"#Baud2=38400\r\n", "#Baud4=256000\r\n", "#Baud1=9600\r\n", "#255PMOD2\r\n",
                              "#255PMOD0\r\n", "#255PMOD4\r\n", "#USB2U2\r\n",
                              "#FMQDISABLE\r\n", "#FMQENABLE\r\n", "#FRead-conf\r\n"}));
        // No reply has been fed in, so the click itself has put the new value in memory.
        QCOMPARE(f.heldValue(u"Baud2"_qs), u"38400"_qs);
        QCOMPARE(f.heldValue(u"FMQ"_qs), u"1"_qs);
    }

    // The board never reports the servos' mode: the dialog shows the one last sent.
    void servoModeShowsWhatWasSent()
    {
        OptionsFixture f;
        QPointer<TsvFormOptions> frame = f.dialogs.ShowOptionsFrame();
        frame->modeButton(270)->click();
        frame->okButton()->click();
        // The QPointer turns null when the dialog is deleted. Waiting for that matters, because
        // ShowOptionsFrame() returns null as long as the old dialog is open.
        QTRY_VERIFY(!frame);
        QCOMPARE(f.config(u"ServoMode"_qs), u"270"_qs);
        frame = f.dialogs.ShowOptionsFrame();
        QVERIFY(frame->modeButton(270)->isChecked());
        QVERIFY(!frame->modeButton(180)->isChecked());

        // Without a link nothing goes out and nothing is stored.
        f.link = false;
        // The refused click must leave `sent` with the earlier PMOD0 alone and ServoMode at 270.
        frame->modeButton(360)->click();
        QCOMPARE(f.sent, QStringList{"#255PMOD0\r\n"});
        QCOMPARE(f.noticeKeys(), QStringList{"Tmain.MustLink"});
        QCOMPARE(f.config(u"ServoMode"_qs), u"270"_qs);
        frame->acceptClose();
    }

    // The factory reset erases every servo's settings: it goes out only once the user
    // has said yes to a question naming that.
    void factoryResetAsksFirst()
    {
        OptionsFixture f;
        // hasFocus() is true only inside the active window, so the check on the No button further
        // down needs the window active first.
        QVERIFY(QTest::qWaitForWindowActive(&f.window.main));
        TsvFormOptions *frame = f.dialogs.ShowOptionsFrame();
        // Clicks reset and returns the question, or null if none is visible. The click comes back
        // while the question is still unanswered, so the box can be examined and answered by the
        // lines that follow.
        const auto ask = [&] {
            QTest::mouseClick(frame->resetButton(), Qt::LeftButton);
            TMsgFrame *box = TMsgFrame::CurrentMsgFrame();
            return box && box->isVisible() ? box : nullptr;
        };
        TMsgFrame *box = ask();
        QVERIFY(box);
        QVERIFY2(box->Msg().contains(u"factory settings"_qs), qPrintable(box->Msg()));
        QVERIFY(f.sent.isEmpty());
        QVERIFY(box->button(TMsgDlgBtn::mbNo)->hasFocus()); // Enter keeps the servos as they are
        QTest::keyClick(box->button(TMsgDlgBtn::mbNo), Qt::Key_Return);
        // The first box must be gone before asking again, or ask() could pick it up through
        // CurrentMsgFrame() and take it for the second question.
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
        QVERIFY(f.sent.isEmpty());

        box = ask();
        QVERIFY(box);
        box->button(TMsgDlgBtn::mbYes)->click();
        QCOMPARE(f.sent, QStringList{"#255PCLE\r\n"});
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
        frame->acceptClose();
    }

    void repliesTick()
    {
        OptionsFixture f;
        TsvFormOptions *frame = f.dialogs.ShowOptionsFrame();
        // Pins the state before the reply, so the 38400 seen next can only come from it.
        QCOMPARE(frame->tickedRate(2), u"9600"_qs);
        f.tick(u"Baud2+38400+OK\r\n"_qs);
        QCOMPARE(frame->tickedRate(2), u"38400"_qs);
        QCOMPARE(f.config(u"Baud2"_qs), u"38400"_qs);
        QCOMPARE(f.noticeKeys(), QStringList{"Tmain.SetOK"});
        // A rate that no button offers is stored and acknowledged, and ticks nothing.
        f.tick(u"Baud3+4800+OK\r\n"_qs);
        QCOMPARE(frame->tickedRate(3), u"9600"_qs);
        QCOMPARE(f.config(u"Baud3"_qs), u"4800"_qs);

        f.tick(u"FMQDISABLE\r\n"_qs);
        QCOMPARE(f.config(u"FMQ"_qs), u"0"_qs);

        // The snapshot shows in the open dialog: exact rates only, the buzzer box follows.
        frame->readButton()->click();
        // Traced by group: 4800 has no button, so UART 1 keeps its 9600 tick although memory takes
        // 4800. UART 2 is absent from the reply and returns to its default, from 38400 to 9600.
        // UART 4 gets 128000.
        f.tick(
            u"#Start\r\n{\"Usart1_BaudRate\":\"4800\",\"Usart4_BaudRate\":\"128000\",\"FMQ\":\"0\"}\r\n#End\r\n"_qs);
        QCOMPARE(tickedRates(frame), QStringList({"9600", "9600", "9600", "128000"}));
        QVERIFY(frame->buzzerBox()->isChecked());
        QCOMPARE(f.heldValue(u"Baud1"_qs), u"4800"_qs);
        QCOMPARE(f.notices.constLast().key, u"Tmain.ReadSetOK"_qs);

        // Closed, the dialog takes no baud reply.
        frame->okButton()->click();
        QTRY_VERIFY(!TsvFormOptions::OptionsFrame());
        f.tick(u"Baud1+19200+OK\r\n"_qs);
        QCOMPARE(f.config(u"Baud1"_qs), u"4800"_qs);
    }

    void closeSavesTheSameKeysBothWays()
    {
        // One set of saved values per way of closing: 0 is the cross, 1 is OK. Each pass has its
        // own fixture, so the second cannot read what the first saved.
        QHash<QString, QString> saved[2];
        for (int way = 0; way < 2; ++way) {
            OptionsFixture f;
            // Held in memory and never clicked: closing has to write this rate too, not just those
            // changed in the dialog.
            f.remember({"Baud3=57600"});
            QPointer<TsvFormOptions> frame = f.dialogs.ShowOptionsFrame();
            frame->delayBox()->setValue(250);
            frame->agfBox()->setChecked(true);
            frame->showAngleBox()->setChecked(true);
            frame->angleBox()->setText(u"360"_qs);
            frame->buzzerBox()->setChecked(true);
            frame->rateButton(1, u"115200"_qs)->click();
            if (way == 0)
                QTest::mouseClick(frame->closeCross(), Qt::LeftButton);
            else
                QTest::mouseClick(frame->okButton(), Qt::LeftButton);
            // Reads config.ini only after the dialog has been deleted, when its closing is
            // complete.
            QTRY_VERIFY(!frame);
            for (const char *key : {"DelaySendTime", "DonotTipAGF", "FMQ", "ServoAngle", "ServoShowAngle",
                                    "Baud1", "Baud2", "Baud3", "Baud4"})
                saved[way].insert(QString::fromLatin1(key), f.config(QString::fromLatin1(key)));
        }
        // Equality alone would also pass if both ways failed to save a key, so the values below
        // are checked as well; one side is enough once the two are equal.
        QCOMPARE(saved[0], saved[1]);
        QCOMPARE(saved[0].value(u"DelaySendTime"_qs), u"250"_qs);
        QCOMPARE(saved[0].value(u"DonotTipAGF"_qs), u"1"_qs);
        QCOMPARE(saved[0].value(u"FMQ"_qs), u"0"_qs);
        QCOMPARE(saved[0].value(u"ServoAngle"_qs), u"360"_qs);
        QCOMPARE(saved[0].value(u"ServoShowAngle"_qs), u"1"_qs);
        QCOMPARE(saved[0].value(u"Baud1"_qs), u"115200"_qs);
        QCOMPARE(saved[0].value(u"Baud3"_qs), u"57600"_qs);
        // Neither held nor clicked, so this is the default rate, written out at closing like the
        // others.
        QCOMPARE(saved[0].value(u"Baud4"_qs), u"256000"_qs);
    }

    // The angle is checked before anything is saved or closed: 90 is refused, and after correcting
    // it to 180 the same dialog closes normally.
    void refusedAngleKeepsTheDialogOpen()
    {
        OptionsFixture f;
        QPointer<TsvFormOptions> frame = f.dialogs.ShowOptionsFrame();
        frame->angleBox()->setText(u"90"_qs);
        frame->closeCross()->click();
        QCOMPARE(f.noticeKeys(), QStringList{"TsvFormOptions.ServoAngleInvalid"});
        QVERIFY(!frame->isClosing());
        // No config.ini at all means that the refusal came before the first write, so the other
        // settings were not saved halfway either.
        QVERIFY(!f.settings.fileExists());
        // focusWidget() names the child that holds the focus within the dialog even if the window
        // is not active, so no wait for activation is needed here.
        QCOMPARE(frame->focusWidget(), frame->angleBox());
        frame->angleBox()->setText(u"180"_qs);
        frame->okButton()->click();
        QTRY_VERIFY(!frame);
        QCOMPARE(f.config(u"ServoAngle"_qs), u"180"_qs);
    }

    void captions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions"); // read, OK, UART 1 label, UART 4 label, mode 270, buzzer
        QTest::newRow("zh-CN") << "zh-CN" << QStringList{"读取所有的设置", "确定",          "串口1波特率",
                                                         "串口4波特率",    "270度可控角度", "禁用蜂鸣器报警"};
        QTest::newRow("zh-TW") << "zh-TW" << QStringList{"讀取所有設定", "確定",          "序列埠1鮑率",
                                                         "序列埠4鮑率",  "270度可控角度", "停用蜂鳴器警報"};
        QTest::newRow("English") << "English"
                                 << QStringList{"Read the settings", "OK",          "UART 1 Baud",
                                                "UART 4 Baud",       "270 Degrees", "Disable buzzer alarm"};
    }
    void captions()
    {
        QFETCH(QString, language);
        OptionsFixture f;
        // Replaces the English given to the dialogs by the fixture; it comes before opening, so
        // the dialog is built in the row's language.
        f.dialogs.setLanguage(language);
        TsvFormOptions *frame = f.dialogs.ShowOptionsFrame();
        // The label names run against the UART numbers: Label4 carries the caption of UART 1 and
        // Label1 that of UART 4. The order here must match the `captions` column.
        const QStringList shown = {frame->readButton()->text(),
                                   frame->okButton()->text(),
                                   frame->findChild<QLabel *>(u"Label4"_qs)->text(),
                                   frame->findChild<QLabel *>(u"Label1"_qs)->text(),
                                   frame->modeButton(270)->text(),
                                   frame->buzzerBox()->text()};
        QTEST(shown, "captions");
        QCOMPARE(frame->usbButton(3)->text(), u"USB-UART3"_qs);
        frame->acceptClose();
    }
};

// Widgets need a QApplication, which this macro creates. The .moc include is needed because the
// Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestOptionsFrame)
#include "tst_optionsframe.moc"
