// The fall-sensor dialog offscreen over a window, with a recorder for a link.
#include "boardsettings/boardsettingsdialogs.h"
#include "boardsettings/tsvformmpu6050.h"
#include "boardsettingsfixture.h"
#include "ui/closecross.h"
#include "support/layerwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Drives the fall-sensor dialog through its controls, while the test plays the board by feeding in
// readings and replies. Ticking the readings box asks the board to start, and each reading then
// fills the pitch and roll boxes and the yaw label. "Set up" turns the boxes into one command and
// stores the same values, leaving the dialog open. Closing tells the board to stop. The tests
// follow this path and then try values out of range, a command with a line break, and the captions
// in three languages.
struct DialogsFixture : BoardSettingsFixture
{
    // Declared first because dialogs is built on window.layer and has to be destroyed before the
    // window.
    LayerWindow window;
    BoardSettingsDialogs dialogs{window.layer, *controller, QStringLiteral("English")};
};

const QString kReading = QStringLiteral("MPU6050-P:12,R:-5,Y:30\r\n");

} // namespace

class TestMpu6050Frame final : public QObject
{
    Q_OBJECT

private slots:
    // Tests that end with btExitClick() do not wait for the frame to go, so the next one waits
    // here before opening its own.
    void init() { QTRY_VERIFY(!TsvFormMPU6050::MPU6050Frame()); }

    void storedRowAtOpening()
    {
        DialogsFixture f;
        // Put in memory before the dialog opens, as the stored row is read at that moment.
        f.memory.insert(u"3DOF_Pitch"_qs, u"-7"_qs);
        f.memory.insert(u"3DOF_Roll"_qs, u"3"_qs);
        f.memory.insert(u"3DOF_wu"_qs, u"7"_qs);
        QPointer<TsvFormMPU6050> frame = f.dialogs.ShowMPU6050Frame();
        QVERIFY(frame && frame->isVisible());
        QCOMPARE(frame->stored().pitch, u"-7"_qs);
        QCOMPARE(frame->stored().roll, u"3"_qs);
        QCOMPARE(frame->stored().tolerance, u"7"_qs);
        // The tolerance box starts at 0 whatever is stored, so "Set up" right away stores 0.
        QCOMPARE(frame->toleranceBox()->value(), 0);
        QCOMPARE(frame->commandBox()->text(), u"#0GC1"_qs);
        QVERIFY(!frame->readingsBox()->isChecked());
        QVERIFY(!frame->pitchBox()->isEnabled());
        frame->setUpButton()->click();
        // Pitch and roll are sent as 0 although -7 and 3 are stored: the stored row is only shown,
        // and the boxes do not start from it.
        QCOMPARE(f.sent, QStringList{"#Mpu.1.+000.+000.00.#0GC1\r\n"});
        QCOMPARE(frame->stored().tolerance, u"0"_qs);
        // The stored 7 is overwritten by the 0 of the untouched tolerance box.
        QCOMPARE(f.config(u"3DOF_wu"_qs), u"0"_qs);
        frame->okButton()->click();
        QTRY_VERIFY(!frame);
    }

    void readingsThenSetUp()
    {
        DialogsFixture f;
        QPointer<TsvFormMPU6050> frame = f.dialogs.ShowMPU6050Frame();
        QTest::mouseClick(frame->readingsBox(), Qt::LeftButton);
        // Ticking the box sends the start command and nothing else.
        QCOMPARE(f.sent, QStringList{"#SMPU6050\r\n"});
        f.tick(kReading);
        QCOMPARE(frame->pitchBox()->value(), 12);
        QCOMPARE(frame->rollBox()->value(), -5);
        QCOMPARE(frame->yawLabel()->text(), u"30"_qs);
        // The reading is taken out of the buffer once it has been shown.
        QVERIFY(f.rx().isEmpty());
        frame->toleranceBox()->setValue(5);
        QTest::mouseClick(frame->setUpButton(), Qt::LeftButton);
        // Pitch and roll are padded to a sign and three digits, the tolerance to two digits: 12
        // becomes +012, -5 becomes -005 and 5 becomes 05.
        QCOMPARE(f.sent.constLast(), u"#Mpu.1.+012.-005.05.#0GC1\r\n"_qs);
        QCOMPARE(frame->stored().pitch, u"12"_qs);
        QCOMPARE(frame->stored().roll, u"-5"_qs);
        QCOMPARE(frame->stored().tolerance, u"5"_qs);
        // Already in the file before the board confirms, and stored as plain numbers without the
        // padding of the command.
        QCOMPARE(f.config(u"3DOF_Pitch"_qs), u"12"_qs);
        QCOMPARE(f.config(u"3DOF_Roll"_qs), u"-5"_qs);
        QCOMPARE(f.config(u"3DOF_wu"_qs), u"5"_qs);
        // The dialog stays open after "Set up".
        QVERIFY(!frame->isClosing());
        // The confirmation comes after everything has been stored and brings up the toast.
        f.tick(u"Mpu.1.+OK\r\n"_qs);
        QCOMPARE(f.notices.constLast().key, u"Tmain.MPU6050OK"_qs);
        frame->okButton()->click();
        QTRY_VERIFY(!frame);
    }

    // Closing stops the readings; with the box ticked, clearing it stops them again.
    void doubleStop_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("byCross");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("ticked, cross")
            << true << true << QStringList{"#SMPU6050\r\n", "#NMPU6050\r\n", "#NMPU6050\r\n"};
        QTest::newRow("ticked, OK") << true << false
                                    << QStringList{"#SMPU6050\r\n", "#NMPU6050\r\n", "#NMPU6050\r\n"};
        // The box is clear from the start, so setting it to false changes nothing and only the
        // stop sent on closing remains.
        QTest::newRow("clear, cross") << false << true << QStringList{"#NMPU6050\r\n"};
    }
    void doubleStop()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, byCross);
        DialogsFixture f;
        QPointer<TsvFormMPU6050> frame = f.dialogs.ShowMPU6050Frame();
        // Checking the box in code starts the readings just as a click does, which gives the first
        // command of the ticked rows.
        frame->readingsBox()->setChecked(ticked);
        if (byCross)
            QTest::mouseClick(frame->closeCross(), Qt::LeftButton);
        else
            QTest::mouseClick(frame->okButton(), Qt::LeftButton);
        QTEST(f.sent, "sent");
        // Read before waiting for the frame to go, while the box still exists. Clearing it is what
        // sends the second stop.
        QVERIFY(!frame->readingsBox()->isChecked());
        QTRY_VERIFY(!frame);
        // Readings that still come once it has gone are not shown anywhere.
        f.tick(kReading);
        // With no dialog open the reading is still consumed, so late readings do not pile up in
        // the buffer.
        QVERIFY(f.rx().isEmpty());
        // The same number of commands as before the late reading: it made the dialog code send
        // nothing more.
        QCOMPARE(f.sent.size(), ticked ? 3 : 1);
    }

    void readingOutsideTheBoxesRange()
    {
        DialogsFixture f;
        TsvFormMPU6050 *frame = f.dialogs.ShowMPU6050Frame();
        f.tick(u"MPU6050-P:12.6,R:abc,Y:<b>7</b>\r\n"_qs);
        // Fractions are rounded and not cut off, so 12.6 gives 13.
        QCOMPARE(frame->pitchBox()->value(), 13);
        QCOMPARE(frame->rollBox()->value(), 0);
        // The yaw goes into a label as the board sent it. Plain text format keeps the tags visible
        // as characters, where rich text would interpret them.
        QCOMPARE(frame->yawLabel()->text(), u"<b>7</b>"_qs);
        QCOMPARE(frame->yawLabel()->textFormat(), Qt::PlainText);
        f.tick(u"MPU6050-P:-999,R:500,Y:1\r\n"_qs);
        // The boxes run from -400 to 400, so -999 and 500 end at the nearest limit.
        QCOMPARE(frame->pitchBox()->value(), -400);
        QCOMPARE(frame->rollBox()->value(), 400);
        frame->acceptSetUp();
        // "Set up" stores what the box holds, the limited value and not the -999 that the board
        // reported.
        QCOMPARE(frame->stored().pitch, u"-400"_qs);
        frame->btExitClick();
    }

    // The command is checked before anything else happens: the tolerance of 9 must not reach the
    // stored row, even though that value alone is valid.
    void controlCharacterInTheCommandSendsNothing()
    {
        DialogsFixture f;
        QPointer<TsvFormMPU6050> frame = f.dialogs.ShowMPU6050Frame();
        frame->toleranceBox()->setValue(9);
        // A single "\n" is enough for the refusal. The text after it would otherwise begin a new
        // line on the link.
        frame->commandBox()->setText(u"#0GC1\n#Format"_qs);
        frame->setUpButton()->click();
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.noticeKeys(), QStringList{"TsvFormMPU6050.CommandUnsafe"});
        QCOMPARE(frame->stored().tolerance, u"0"_qs);
        QVERIFY(!f.settings.fileExists());
        // The focus goes to the box that has to be corrected.
        QCOMPARE(frame->focusWidget(), frame->commandBox());
        frame->btExitClick();
    }

    void captions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("captions"); // Tolerance, current, setting, get data, set up, OK, Pitch
        QTest::newRow("zh-CN") << "zh-CN" << QStringList{"允许误差", "当前值", "设置值", "获取传感器数据",
                                                         "设置",     "确定",   "Pitch"};
        QTest::newRow("zh-TW") << "zh-TW" << QStringList{"允許誤差", "目前值", "設定值", "取得感測器資料",
                                                         "設定",     "確定",   "Pitch"};
        QTest::newRow("English") << "English" << QStringList{"Tolerance",     "Current value",
                                                             "Setting value", "Get sensor data",
                                                             "Set up",        "OK",
                                                             "Pitch"};
    }
    void captions()
    {
        QFETCH(QString, language);
        DialogsFixture f;
        f.dialogs.setLanguage(language);
        TsvFormMPU6050 *frame = f.dialogs.ShowMPU6050Frame();
        // Finds a label by its exact object name, capitals included. The result is used without a
        // null check, so renaming a label in the dialog crashes this test.
        const auto label = [frame](const char *name) {
            return frame->findChild<QLabel *>(QLatin1StringView(name))->text();
        };
        // Has to keep the order of the "captions" column, because the two lists are compared entry
        // by entry.
        const QStringList shown = {label("Label10"),
                                   label("Label12"),
                                   label("label123"),
                                   frame->readingsBox()->text(),
                                   frame->setUpButton()->text(),
                                   frame->okButton()->text(),
                                   label("Label8")};
        QTEST(shown, "captions");
        frame->btExitClick();
    }
};

QTEST_MAIN(TestMpu6050Frame)
#include "tst_mpu6050frame.moc"
