// What the board-settings operations send and store: the command texts, the options
// dialog's rules, the key maps and the fall sensor's "Set up".
#include "boardsettings/mpuformat.h"
#include "boardsettings/optionsrules.h"
#include "boardsettingsfixture.h"

#include <QTest>

namespace {

// One text for each of the twelve keys of a PS2 or NRF24 map.
QStringList twelve(const QString &text)
{
    return QStringList(12, text);
}

} // namespace

// Tests that need a controller build their own BoardSettingsFixture, so every table row starts
// with default values, an empty list of sent texts and no config.ini. The fixture's two views of a
// value matter here: heldValue and heldChanges look at memory, config and fileExists at the file.
// Several tests check that one has changed and the other has not.
class TestBoardSettingsCommands final : public QObject
{
    Q_OBJECT

private slots:
    // The commands are built while the table is filled, so commandTexts itself only compares two
    // strings. The expected texts are spelled out in full, line end included, because the board
    // gets exactly these characters.
    void commandTexts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read the settings") << Protocol::ReadSettings() << "#FRead-conf\r\n";
        QTest::newRow("baud UART 1") << Protocol::SetBaud(1, u"115200"_qs) << "#Baud1=115200\r\n";
        QTest::newRow("baud UART 4") << Protocol::SetBaud(4, u"256000"_qs) << "#Baud4=256000\r\n";
        QTest::newRow("USB to UART 3") << Protocol::UsbToUart(3) << "#USB2U3\r\n";
        // The number after PMOD does not follow the angle: 180 gives 2, 270 gives 0 and 360 gives
        // 4.
        QTest::newRow("180 degrees") << Protocol::ServoMode(180) << "#255PMOD2\r\n";
        QTest::newRow("270 degrees") << Protocol::ServoMode(270) << "#255PMOD0\r\n";
        QTest::newRow("360 degrees") << Protocol::ServoMode(360) << "#255PMOD4\r\n";
        // An angle without a mode gives an empty text, not a command with some fallback mode.
        QTest::newRow("no such mode") << Protocol::ServoMode(90) << "";
        QTest::newRow("factory reset") << Protocol::ServoFactoryReset() << "#255PCLE\r\n";
        QTest::newRow("buzzer off") << Protocol::Buzzer(false) << "#FMQDISABLE\r\n";
        QTest::newRow("buzzer on") << Protocol::Buzzer(true) << "#FMQENABLE\r\n";
        QTest::newRow("readings on") << Protocol::MpuReadings(true) << "#SMPU6050\r\n";
        QTest::newRow("readings off") << Protocol::MpuReadings(false) << "#NMPU6050\r\n";
        QTest::newRow("PS2 defaults") << Protocol::Ps2KeyMap(twelve(u"#0GC1"_qs)) << kDefaultPs2;
        QTest::newRow("NRF24 defaults") << Protocol::NrfKeyMap(twelve(u"#0GC1"_qs)) << kDefaultNrf;
        QTest::newRow("fall sensor") << Protocol::MpuSettings(u"+012"_qs, u"-005"_qs, u"05"_qs, u"#0GC1"_qs)
                                     << "#Mpu.1.+012.-005.05.#0GC1\r\n";
        // A marker to look for in a reply, so unlike the commands it has no "#" in front and no
        // line end.
        QTest::newRow("baud reply marker") << Protocol::BaudReplyMarker(2) << "Baud2+";
    }
    void commandTexts()
    {
        QFETCH(QString, command);
        QTEST(command, "expected");
    }

    void optionsAtOpening_data()
    {
        QTest::addColumn<QStringList>("values"); // key=value in memory
        QTest::addColumn<QString>("boardtype");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QStringList>("bauds");
        QTest::addColumn<bool>("buzzerDisabled");
        QTest::addColumn<bool>("busServo");
        QTest::addColumn<bool>("usbToUart");
        // FMQ=0 means the buzzer is off, so the view's buzzerDisabled is the opposite of the
        // stored flag. Board type "1" shows the bus servo section, and V1170316 is the first
        // firmware that gets the USB to UART one.
        QTest::newRow("stored rates and the buzzer off")
            << QStringList{"Baud1=57600", "Baud2=9600", "Baud3=115200", "Baud4=256000", "FMQ=0"} << "1"
            << "V1170316" << QStringList{"57600", "9600", "115200", "256000"} << true << true << true;
        // UARTs without a value in the row show the defaults, 9600 for the first three and 256000
        // for the fourth.
        QTest::newRow("nothing stored: the defaults")
            << QStringList{} << "0"
            << "" << QStringList{"9600", "9600", "9600", "256000"} << false << false << false;
        // An empty text means that no rate button is ticked. The unknown rate is neither replaced
        // by the default nor rounded to a near one: UART 1 and 4 come out empty while UART 2 and 3
        // keep 9600.
        QTest::newRow("a rate no button offers ticks nothing")
            << QStringList{"Baud4=4800", "Baud1=128000", "FMQ=1"} << "1"
            << "V1170315" << QStringList{"", "9600", "9600", ""} << false << true << false;
        // The stored text is compared as it stands, so " 9600" does not match the button for 9600.
        QTest::newRow("a rate with a blank ticks nothing")
            << QStringList{"Baud2= 9600"} << "0"
            << "V1991231" << QStringList{"9600", "", "9600", "256000"} << false << false << true;
    }
    void optionsAtOpening()
    {
        QFETCH(QStringList, values);
        BoardSettingsFixture f;
        // Splits at the first "=" only: "Baud2= 9600" gives the key "Baud2" and the value " 9600",
        // blank kept.
        for (const QString &v : values)
            f.hold(v.section(u'=', 0, 0), v.section(u'=', 1));
        QFETCH(QString, boardtype);
        QFETCH(QString, firmware);
        f.identity.boardtype = boardtype;
        f.identity.firmwareversion = firmware;
        const OptionsRules::OptionsView view = f.controller->optionsAtOpening();
        QFETCH(QStringList, bauds);
        QCOMPARE(QStringList(view.bauds.begin(), view.bauds.end()), bauds);
        QTEST(view.buzzerDisabled, "buzzerDisabled");
        QTEST(view.busServoSection, "busServo");
        QTEST(view.usbToUart, "usbToUart");
        // No row sets these two values, so the defaults must show whatever the rates, board type
        // and firmware are.
        QCOMPARE(view.delaySend, 10);
        QCOMPARE(view.servoAngle, 180);
    }

    // The last six digits of a version are a date, year first: V1170316 is 16 March 2017, the
    // first day that passes. Text that is not a full version, such as "V11703" or one with a blank
    // inside, has to count as too old, which hides the function instead of offering it to a board
    // that may lack it.
    void firmwareGate_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("offered");
        QTest::newRow("16 March 2017") << "V1170316" << true;
        QTest::newRow("a day earlier") << "V1170315" << false;
        QTest::newRow("later") << "V2181231" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not a number") << "V1ABCDEF" << false;
        QTest::newRow("a blank inside") << "V1 70316" << false;
        QTest::newRow("cut short") << "V11703" << false;
    }
    void firmwareGate()
    {
        QFETCH(QString, version);
        QTEST(OptionsRules::usbToUartOffered(version), "offered");
    }

    // A click is a small command line: the operation, its arguments and, if needed, a key=value
    // held beforehand. An empty "changed" means that no value in memory may differ after the
    // click.
    void clicks_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("changed"); // key=value in memory afterwards
        QTest::newRow("UART 2 at 38400")
            << "baud 2 38400" << QStringList{"#Baud2=38400\r\n"} << "Baud2=38400";
        QTest::newRow("UART 1 at 115200")
            << "baud 1 115200" << QStringList{"#Baud1=115200\r\n"} << "Baud1=115200";
        QTest::newRow("UART 4 at 128000")
            << "baud 4 128000" << QStringList{"#Baud4=128000\r\n"} << "Baud4=128000";
        QTest::newRow("180 degrees") << "mode 180" << QStringList{"#255PMOD2\r\n"} << "";
        QTest::newRow("270 degrees") << "mode 270" << QStringList{"#255PMOD0\r\n"} << "";
        QTest::newRow("360 degrees") << "mode 360" << QStringList{"#255PMOD4\r\n"} << "";
        QTest::newRow("factory reset") << "reset" << QStringList{"#255PCLE\r\n"} << "";
        QTest::newRow("USB to UART 1") << "usb 1" << QStringList{"#USB2U1\r\n"} << "";
        QTest::newRow("USB to UART 4") << "usb 4" << QStringList{"#USB2U4\r\n"} << "";
        QTest::newRow("buzzer alarm ticked off") << "fmq 1" << QStringList{"#FMQDISABLE\r\n"} << "FMQ=0";
        // Clearing the box only shows as a change when the buzzer was off before. The default is
        // on, so without the leading FMQ=0 the value would go from 1 to 1 and heldChanges would be
        // empty.
        QTest::newRow("buzzer alarm cleared") << "fmq 0 FMQ=0" << QStringList{"#FMQENABLE\r\n"} << "FMQ=1";
        QTest::newRow("readings on") << "mpu 1" << QStringList{"#SMPU6050\r\n"} << "";
        QTest::newRow("readings off") << "mpu 0" << QStringList{"#NMPU6050\r\n"} << "";
        QTest::newRow("fall-sensor dialog closes") << "mpu close" << QStringList{"#NMPU6050\r\n"} << "";
    }
    void clicks()
    {
        QFETCH(QString, click);
        BoardSettingsFixture f;
        BoardSettingsController &c = *f.controller;
        const QStringList parts = click.split(u' ');
        const QString what = parts.at(0);
        // The test for "=" tells a value to hold from a plain argument: "baud 2 38400" has three
        // parts as well, but its last one is the rate. hold also resets the starting point of
        // heldChanges, so this preparation is not counted as a change.
        if (parts.size() > 2 && parts.last().contains(u'=')) // the value held before the click
            f.hold(parts.last().section(u'=', 0, 0), parts.last().section(u'=', 1));
        if (what == u"baud")
            c.baudClick(parts.at(1).toInt(), parts.at(2));
        else if (what == u"mode")
            c.servoModeClick(parts.at(1).toInt());
        else if (what == u"reset")
            c.resetallservoClick();
        else if (what == u"usb")
            c.usbToUartClick(parts.at(1).toInt());
        else if (what == u"fmq")
            c.CheckBoxFMQClick(parts.at(1) == u"1");
        else if (what == u"mpu" && parts.at(1) == u"close")
            c.mpuClosing();
        else if (what == u"mpu")
            c.CheckBoxshowmpuChange(parts.at(1) == u"1");
        // Compares the whole list, so a second command or a repeated one fails the row too.
        QTEST(f.sent, "sent");
        QFETCH(QString, changed);
        QCOMPARE(f.heldChanges(), changed.isEmpty() ? QStringList() : QStringList{changed});
        // A click changes the value in memory only; the dialog's close writes the file.
        // The servo mode, which the board never reports, is kept as it is sent.
        if (what == u"mode")
            QCOMPARE(f.config(QStringLiteral("ServoMode")), parts.at(1));
        else
            QVERIFY(!f.settings.fileExists());
    }

    // The delay may be 10 to 500, both ends included, and the angle 180, 270 or 360. Blanks around
    // a number are accepted, while a fraction, a word or an empty box is not. Each refused row has
    // just one bad field, so the expected box is clear.
    void optionsCheck_data()
    {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("angle");
        QTest::addColumn<int>("box");
        QTest::newRow("10 and 180") << "10"
                                    << "180" << int(OptionsRules::Box::None);
        QTest::newRow("500 and 270") << "500"
                                     << "270" << int(OptionsRules::Box::None);
        QTest::newRow("blanks around") << " 20 "
                                       << " 360 " << int(OptionsRules::Box::None);
        QTest::newRow("delay 9") << "9"
                                 << "180" << int(OptionsRules::Box::Numdelaytime);
        QTest::newRow("delay 501") << "501"
                                   << "180" << int(OptionsRules::Box::Numdelaytime);
        QTest::newRow("delay not a number") << "ten"
                                            << "180" << int(OptionsRules::Box::Numdelaytime);
        QTest::newRow("angle 90") << "10"
                                  << "90" << int(OptionsRules::Box::Servoangle);
        QTest::newRow("angle empty") << "10"
                                     << "" << int(OptionsRules::Box::Servoangle);
        QTest::newRow("angle with a fraction") << "10"
                                               << "180.5" << int(OptionsRules::Box::Servoangle);
    }
    void optionsCheck()
    {
        QFETCH(QString, delay);
        QFETCH(QString, angle);
        QFETCH(int, box);
        BoardSettingsFixture f;
        // Stands for a rate clicked earlier while the dialog was open: it is in memory but not in
        // the file, and only an accepted close may write it there.
        f.hold(QStringLiteral("Baud3"), QStringLiteral("57600"));
        // The three ticked boxes do not all store 1: the buzzer box means "off", so it ends up as
        // FMQ=0.
        OptionsRules::HostOptions o{delay, true, true, angle, true};
        QCOMPARE(int(f.controller->optionsClosing(o)), box);
        // A refused close gives exactly one notice, matching the bad field, and leaves the file
        // unwritten, even for the fields that were fine and the rate held above.
        if (box != int(OptionsRules::Box::None)) {
            QCOMPARE(f.notices.size(), 1);
            QCOMPARE(f.notices.at(0).key, box == int(OptionsRules::Box::Servoangle)
                                              ? QStringLiteral("TsvFormOptions.ServoAngleInvalid")
                                              : QStringLiteral("TsvFormOptions.DelaySendInvalid"));
            QVERIFY(!f.settings.fileExists());
            return;
        }
        QVERIFY(f.notices.isEmpty());
        // Numbers are stored without the blanks typed around them: " 20 " becomes 20. The
        // untouched UARTs are written with their defaults, so the file then holds all four rates.
        const QStringList expected = {"DelaySendTime=" + QString::number(delay.trimmed().toInt()),
                                      "DonotTipAGF=1",
                                      "FMQ=0",
                                      "ServoAngle=" + angle.trimmed(),
                                      "ServoShowAngle=1",
                                      "Baud1=9600",
                                      "Baud2=9600",
                                      "Baud3=57600",
                                      "Baud4=256000"};
        for (const QString &e : expected) {
            const QString key = e.section(u'=', 0, 0);
            // The key is part of both sides, so a failed comparison says which setting is wrong.
            QCOMPARE(key + u'=' + f.config(key), e);
            QCOMPARE(key + u'=' + f.heldValue(key), e);
        }
    }

    void keyMapsWithDefaults()
    {
        BoardSettingsFixture f;
        QCOMPARE(f.controller->ps2Commands(), twelve(u"#0GC1"_qs));
        // -1 means that no box was refused; otherwise the result is the index of the box.
        QCOMPARE(f.controller->ps2btnokClick(f.controller->ps2Commands()), -1);
        QCOMPARE(f.controller->Button8Click(f.controller->nrfCommands()), -1);
        QCOMPARE(f.sent, QStringList({kDefaultPs2, kDefaultNrf}));
        // Unlike a baud click, storing a key map writes config.ini at once, even when the texts
        // equal the defaults. A key left out would read as "<missing>" here.
        for (const QString &key : Settings::ps2Keys() + Settings::nrfKeys())
            QCOMPARE(f.config(key), QStringLiteral("#0GC1"));
    }

    void keyMapStoresWhatWasTyped()
    {
        BoardSettingsFixture f;
        QStringList texts = twelve(u"#0GC1"_qs);
        // Boxes count from 0 and the board's keys from 1, so index 10 becomes "#11K" and is kept
        // under PS2_R_1.
        texts[10] = QStringLiteral("#3GC2");
        texts[4] = QString(); // an empty box goes as it is
        QCOMPARE(f.controller->ps2btnokClick(texts), -1);
        QVERIFY(f.sent.at(0).contains(u"#10K#0GC1#11K#3GC2#12K"));
        // The empty box still sends its key number, "#5K" followed directly by "#6K", so the later
        // keys keep their places.
        QVERIFY(f.sent.at(0).contains(u"#5K#6K"));
        QCOMPARE(f.heldValue(QStringLiteral("PS2_R_1")), QStringLiteral("#3GC2"));
        // An empty value is a stored key without text; a key that was never written would give
        // "<missing>" and fail.
        QCOMPARE(f.config(QStringLiteral("PS2_L_1")), QString());
        QCOMPARE(f.controller->ps2Commands(), texts);
    }

    // A command ends with CR LF, so a line end inside a box would cut it short and turn the rest,
    // here "#Format", into a command of its own. Other control characters, such as a tab, DEL or
    // NUL, are refused in the same way. The name column is the settings key of the bad box.
    void controlCharacterSendsNothing_data()
    {
        QTest::addColumn<bool>("nrf");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("PS2, CR LF in the first box") << false << 0 << "#1GC1\r\n#Format"
                                                     << "PS2_L_U";
        QTest::newRow("PS2, a tab") << false << 5 << "#1\tGC1"
                                    << "PS2_L_2";
        QTest::newRow("PS2, DEL in the last box") << false << 11 << "#1GC1\x7f"
                                                  << "PS2_R_2";
        QTest::newRow("NRF24, LF") << true << 4 << "#2GC1\n"
                                   << "Nrf24L05";
        // Built from a QChar because a NUL inside a plain string literal would end the text and
        // leave the box merely empty.
        QTest::newRow("NRF24, NUL") << true << 11 << QString(QChar(0)) << "Nrf24L12";
    }
    void controlCharacterSendsNothing()
    {
        QFETCH(bool, nrf);
        QFETCH(int, box);
        QFETCH(QString, text);
        BoardSettingsFixture f;
        // These texts differ from the default "#0GC1" on purpose: if the eleven good boxes were
        // stored before the bad one is found, heldChanges would list them.
        QStringList texts = twelve(u"#7GC1"_qs);
        texts[box] = text;
        const int bad = nrf ? f.controller->Button8Click(texts) : f.controller->ps2btnokClick(texts);
        // The result is the index of the bad box, while the notice carries its name as first
        // argument: box 4 of the NRF24 map is Nrf24L05.
        QCOMPARE(bad, box);
        QVERIFY(f.sent.isEmpty());
        QVERIFY(f.heldChanges().isEmpty());
        QVERIFY(!f.settings.fileExists());
        QCOMPARE(f.notices.size(), 1);
        QCOMPARE(f.notices.at(0).key,
                 nrf ? u"TsvFormNrf24.CommandUnsafe"_qs : u"TsvFormPs2.CommandUnsafe"_qs);
        QTEST(f.notices.at(0).args.value(0), "name");
    }

    // Pitch and roll go out as a sign and three digits, the tolerance as two digits: 12, -5 and 5
    // become "+012.-005.05". The last row takes the widest values, which must fill the fields
    // without shifting them.
    void setUp_data()
    {
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("roll");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QString>("sent");
        QTest::newRow("12, -5, 5") << 12 << -5 << 5 << "#Mpu.1.+012.-005.05.#0GC1\r\n";
        QTest::newRow("all zero") << 0 << 0 << 0 << "#Mpu.1.+000.+000.00.#0GC1\r\n";
        QTest::newRow("the ends of the ranges") << 400 << -400 << 50 << "#Mpu.1.+400.-400.50.#0GC1\r\n";
    }
    void setUp()
    {
        QFETCH(int, pitch);
        QFETCH(int, roll);
        QFETCH(int, tolerance);
        BoardSettingsFixture f;
        QVERIFY(f.controller->Button7Click(pitch, roll, tolerance, u"#0GC1"_qs));
        // value(0) gives an empty text when nothing was sent, so the row fails with a comparison
        // instead of stopping the program.
        QTEST(f.sent.value(0), "sent");
        const BoardSettingsController::Posture stored = f.controller->storedPosture();
        // The padding is for the board only. Memory and config.ini hold the plain numbers, "12"
        // and "-5", not "+012" and "-005".
        QCOMPARE(stored.pitch, QString::number(pitch));
        QCOMPARE(stored.roll, QString::number(roll));
        QCOMPARE(stored.tolerance, QString::number(tolerance));
        QCOMPARE(f.config(u"3DOF_Pitch"_qs), QString::number(pitch));
        QCOMPARE(f.config(u"3DOF_Roll"_qs), QString::number(roll));
        QCOMPARE(f.config(u"3DOF_wu"_qs), QString::number(tolerance));
    }

    void setUpRefusesAControlCharacter()
    {
        BoardSettingsFixture f;
        QVERIFY(!f.controller->Button7Click(1, 2, 3, u"#0GC1\r\n#Format"_qs));
        QVERIFY(f.sent.isEmpty());
        QVERIFY(!f.settings.fileExists());
        QCOMPARE(f.noticeKeys(), QStringList{"TsvFormMPU6050.CommandUnsafe"});
        // Still the default and not the 1 passed in, so the command text is checked before any of
        // the three numbers is stored.
        QCOMPARE(f.controller->storedPosture().pitch, QStringLiteral("0"));
    }

    // Each value goes through both formats, also where it would not occur as a tolerance. The
    // angle has a sign and at least three digits. The tolerance is filled up to two characters, so
    // 5 becomes "05", but "-5" already has two and 400 is not cut.
    void mpuFields_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("angle");
        QTest::addColumn<QString>("tolerance");
        QTest::newRow("12") << 12 << "+012"
                            << "12";
        QTest::newRow("-5") << -5 << "-005"
                            << "-5";
        QTest::newRow("5") << 5 << "+005"
                           << "05";
        QTest::newRow("0") << 0 << "+000"
                           << "00";
        QTest::newRow("50") << 50 << "+050"
                            << "50";
        QTest::newRow("400") << 400 << "+400"
                             << "400";
        QTest::newRow("-400") << -400 << "-400"
                              << "-400";
    }
    void mpuFields()
    {
        QFETCH(int, value);
        QTEST(MpuFormat::angleField(value), "angle");
        QTEST(MpuFormat::toleranceField(value), "tolerance");
    }

    // Readings are rounded to the nearest whole number, so -5.4 gives -5 and -5.6 gives -6, and
    // one beyond the box is set to its limit, 1000 to 400. "inf" needs its own row because Qt's
    // number parsing accepts it, although it cannot become a whole number.
    void readingValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -999: none
        QTest::newRow("whole") << "12" << 12;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("fraction down") << "-5.4" << -5;
        QTest::newRow("fraction up") << "-5.6" << -6;
        QTest::newRow("blanks") << " 7 " << 7;
        QTest::newRow("beyond the box") << "1000" << 400;
        QTest::newRow("not a number") << "abc" << -999;
        QTest::newRow("empty") << "" << -999;
        QTest::newRow("infinite") << "inf" << -999;
    }
    void readingValues()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        // -999 lies far outside the values the other rows expect, so a missing result cannot be
        // mistaken for a reading, not even for 0.
        QCOMPARE(MpuFormat::readingValue(text).value_or(-999), value);
    }
};

// The controller runs here without any window, so an application object without a GUI is enough
// and no display is needed.
QTEST_GUILESS_MAIN(TestBoardSettingsCommands)
#include "tst_boardsettingscommands.moc"
