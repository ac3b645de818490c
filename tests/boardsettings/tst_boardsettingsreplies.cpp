// The board's answers to the options, key-map and fall-sensor commands, fed to the
// dispatcher chunk by chunk.
#include "boardsettingsfixture.h"

#include <QSignalSpy>
#include <QTest>

// Checks how the controller reacts to the board's answers, with no widgets involved. The table in
// replies_data() drives replies(): each row's chunks go one by one into the fixture's tick(), a
// Recorder collects the controller's signals, the fixture collects the notices, and both are
// compared with the row along with the text still unread. A second table sends each setting and
// watches the confirmation timer in three situations. The remaining tests look at what a reply
// leaves in the settings file and in the values held in memory. Every case builds its own fixture,
// so no state passes between them.
Q_DECLARE_METATYPE(std::function<void(BoardSettingsController &)>)

namespace {

// What the controller signals, in order.
struct Recorder
{
    // One string per signal, a kind and its values, such as "baud:2:38400", so a whole run can be
    // compared as one list.
    QStringList events;

    // The lambdas capture this while the connections belong to the controller, so a Recorder has
    // to stay at its address for as long as the controller may still signal.
    explicit Recorder(BoardSettingsFixture &f)
    {
        BoardSettingsController *c = f.controller.get();
        QObject::connect(c, &BoardSettingsController::baudConfirmed, c,
                         [this](int uart, const QString &rate) {
                             events << QStringLiteral("baud:%1:%2").arg(uart).arg(rate);
                         });
        QObject::connect(c, &BoardSettingsController::ps2KeyEvent, c,
                         [this](const QString &key) { events << QStringLiteral("key:") + key; });
        // The three values are filled in by one arg() call, so a percent sign inside a reading is
        // not taken for a place marker. Missing values stay visible as empty places, as in
        // "mpu:||3".
        QObject::connect(c, &BoardSettingsController::mpuReading, c,
                         [this](const QString &p, const QString &r, const QString &y) {
                             events << QStringLiteral("mpu:%1|%2|%3").arg(p, r, y);
                         });
    }
};

} // namespace

class TestBoardSettingsReplies final : public QObject
{
    Q_OBJECT

private slots:
    // open: O = options dialog, M = fall-sensor dialog.
    // Every setting that the board confirms: a silent board is reported once, a board
    // that answers is not, and nothing is awaited without a link.
    void unansweredSettingIsReported_data()
    {
        using Send = std::function<void(BoardSettingsController &)>;
        QTest::addColumn<Send>("send");
        QTest::addColumn<QString>("answer");
        const QStringList keys(12, QStringLiteral("#0GC1"));
        // Typed as Send and not auto, because a data row accepts only the exact type of its
        // column. The keys are captured by value since the rows are used after this function has
        // returned.
        const Send ps2 = [keys](BoardSettingsController &c) { c.ps2btnokClick(keys); };
        const Send nrf = [keys](BoardSettingsController &c) { c.Button8Click(keys); };
        const Send mpu = [](BoardSettingsController &c) { c.Button7Click(5, -3, 10, QStringLiteral("#1GC1")); };
        const Send baud = [](BoardSettingsController &c) { c.baudClick(2, QStringLiteral("38400")); };
        const Send buzzer = [](BoardSettingsController &c) { c.CheckBoxFMQClick(false); };
        QTest::newRow("PS2 map") << ps2 << "PS2+OK\r\n";
        QTest::newRow("NRF24 map") << nrf << "Nrf24L01+OK\r\n";
        QTest::newRow("fall sensor") << mpu << "Mpu.1.+OK\r\n";
        QTest::newRow("baud rate") << baud << "Baud2+38400+OK\r\n";
        QTest::newRow("buzzer") << buzzer << "FMQENABLE\r\n";
    }
    // Runs each setting three times with a new fixture, so the expired wait of the silent round
    // cannot be counted in the next one.
    void unansweredSettingIsReported()
    {
        using Send = std::function<void(BoardSettingsController &)>;
        QFETCH(Send, send);
        QFETCH(QString, answer);
        // count() compares whole notices, so the key, the empty arguments and the last number must
        // all agree for one to be counted.
        const Notice noReply{QStringLiteral("Tmain.NoReply"), {}, 3};
        for (const int round : {0, 1, 2}) { // silent, answered, no link
            BoardSettingsFixture f;
            // Shortened before send() starts the wait, to keep the test quick.
            f.waits.confirmation = std::chrono::milliseconds(50);
            f.link = round != 2;
            // The spy has to exist before the command goes out, or an early expiry would go
            // uncounted.
            QSignalSpy expired(&f.controller->confirmationWatch(), &ReplyWatchdog::expired);
            send(*f.controller);
            if (round == 1)
                f.tick(answer);
            ReplyWatchdog clock; // far past the wait when it ends
            QSignalSpy clockSpy(&clock, &ReplyWatchdog::expired);
            // 300 ms is six times the 50 ms wait, so when this second watchdog ends, a report that
            // was due has been made and a wrongly repeated one has had time to appear.
            clock.arm(std::chrono::milliseconds(300));
            QTRY_COMPARE(clockSpy.size(), 1);
            QCOMPARE(f.notices.count(noReply), round == 0 ? 1 : 0);
            QCOMPARE(expired.size(), round == 0 ? 1 : 0);
        }
    }

    // "open" names the open dialogs by letter, each entry of "chunks" is one read, "events" lists
    // the signals and then the toasts, and "left" is the text that must still be buffered at the
    // end.
    void replies_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("left");

        QTest::newRow("baud reply") << "O" << QStringList{"Baud2+38400+OK\r\n"}
                                    << QStringList{"baud:2:38400", "toast:Tmain.SetOK"} << "";
        // The marker, the rate and the +OK are each cut or split here: nothing can be reported
        // until the third chunk completes "Baud2+38400+OK".
        QTest::newRow("baud reply waits for its +OK")
            << "O" << QStringList{"Baud2+384", "00+O", "K\r\n"}
            << QStringList{"baud:2:38400", "toast:Tmain.SetOK"} << "";
        // The line end settles it: the empty "left" shows that the text is not kept in the hope of
        // a later +OK.
        QTest::newRow("baud reply without +OK is dropped at its line end")
            << "O" << QStringList{"Baud2+38400\r\n"} << QStringList{} << "";
        // The first +OK in the text belongs to "Format". The rate runs from "Baud4+" to the +OK
        // after it, which gives 256000.
        QTest::newRow("an +OK before the marker does not end the rate")
            << "O" << QStringList{"Format+OK Baud4+256000+OK\r\n"}
            << QStringList{"baud:4:256000", "toast:Tmain.SetOK"} << "";
        QTest::newRow("baud reply with the dialog closed is dropped")
            << "" << QStringList{"Baud1+9600+OK\r\n"} << QStringList{} << "";
        // Clicks in quick succession are answered in one read: every answer counts, in
        // the order it came, and a reply of another kind among them is kept.
        QTest::newRow("two baud replies in one read: each acts, in order")
            << "O" << QStringList{"Baud3+19200+OK\r\nBaud1+9600+OK\r\n"}
            << QStringList{"baud:3:19200", "baud:1:9600", "toast:Tmain.SetOK", "toast:Tmain.SetOK"} << "";
        QTest::newRow("one UART twice in one read: the later rate comes last")
            << "O" << QStringList{"Baud3+115200+OK\r\nBaud3+57600+OK\r\n"}
            << QStringList{"baud:3:115200", "baud:3:57600", "toast:Tmain.SetOK", "toast:Tmain.SetOK"} << "";
        // The buzzer toast comes last although its line stands second: both baud replies are taken
        // out first, and the buzzer reply is found in what remains.
        QTest::newRow("a buzzer reply between baud replies is kept")
            << "O" << QStringList{"Baud2+38400+OK\r\nFMQDISABLE\r\nBaud2+19200+OK\r\n"}
            << QStringList{"baud:2:38400", "baud:2:19200", "toast:Tmain.SetOK", "toast:Tmain.SetOK",
                           "toast:Tmain.FMQDISABLE"}
            << "";
        // The first read completes only UART 4. "Baud1+19" is held until "200+OK" turns it into
        // 19200.
        QTest::newRow("a second reply split off waits for its +OK")
            << "O" << QStringList{"Baud4+128000+OK\r\nBaud1+19", "200+OK\r\n"}
            << QStringList{"baud:4:128000", "baud:1:19200", "toast:Tmain.SetOK", "toast:Tmain.SetOK"} << "";
        QTest::newRow("a rate that no button offers still counts")
            << "O" << QStringList{"Baud1+4800+OK\r\n"} << QStringList{"baud:1:4800", "toast:Tmain.SetOK"}
            << "";
        // The tab makes the whole reply void: no baud signal is expected, only the refusal, and
        // the line is still removed.
        QTest::newRow("a rate with a control character is refused")
            << "O" << QStringList{"Baud2+38\t400+OK\r\n"}
            << QStringList{"toast:TsvFormOptions.BoardValueUnsafe"} << "";

        QTest::newRow("PS2 stored: the second toast takes the first one's place")
            << "" << QStringList{"PS2+OK\r\n"} << QStringList{"toast:Tmain.PS2SetOK", "toast:Tmain.SetOK"}
            << "";
        // No "key:7U" is expected, because the stored reply discards all the buffered text,
        // including the key line from the same read.
        QTest::newRow("PS2 stored empties the text before a key event")
            << "" << QStringList{"PS2+OK\r\nKey=7U\r\n"}
            << QStringList{"toast:Tmain.PS2SetOK", "toast:Tmain.SetOK"} << "";
        QTest::newRow("key 7 up then down")
            << "" << QStringList{"Key=7U\r\n", "Key=7D\r\n"} << QStringList{"key:7U", "key:7D"} << "";
        QTest::newRow("key 13 down") << "" << QStringList{"Key=13D\r\n"} << QStringList{"key:13D"} << "";
        // A lone "\r" does not end the line. The event comes with the "\n" in the fourth chunk.
        QTest::newRow("key event waits for its line end")
            << "" << QStringList{"Key=1", "3U", "\r", "\n"} << QStringList{"key:13U"} << "";
        QTest::newRow("a partial key event stays")
            << "" << QStringList{"Key=13"} << QStringList{} << "Key=13";
        QTest::newRow("key line without U or D is no event")
            << "" << QStringList{"Key=7X\r\n"} << QStringList{} << "";
        // Key 7 must not borrow the D of the next line. The complete line for key 8 yields no
        // event either, as the buffer is emptied with it.
        QTest::newRow("a D in a later line is not this event's end")
            << "" << QStringList{"Key=7\r\nKey=8D\r\n"} << QStringList{} << "";

        QTest::newRow("buzzer off") << "" << QStringList{"FMQDISABLE\r\n"}
                                    << QStringList{"toast:Tmain.FMQDISABLE"} << "";
        QTest::newRow("buzzer on") << "" << QStringList{"FMQENABLE\r\n"}
                                   << QStringList{"toast:Tmain.FMQENABLE"} << "";
        QTest::newRow("NRF24 stored")
            << "" << QStringList{"Nrf24L01+OK\r\n"} << QStringList{"toast:Tmain.Nrf24L01OK"} << "";
        QTest::newRow("fall sensor stored")
            << "" << QStringList{"Mpu.1.+OK\r\n"} << QStringList{"toast:Tmain.MPU6050OK"} << "";

        QTest::newRow("reading") << "M" << QStringList{"MPU6050-P:12,R:-5,Y:30\r\n"}
                                 << QStringList{"mpu:12|-5|30"} << "";
        QTest::newRow("reading waits for its line end")
            << "M" << QStringList{"MPU6050-P:12,R:-5,Y:3", "0\r\n"} << QStringList{"mpu:12|-5|30"} << "";
        // The second reading is discarded with the rest of the text, so "left" is empty and 4, 5,
        // 6 are never signalled.
        QTest::newRow("two readings in one read: the first shows")
            << "M" << QStringList{"MPU6050-P:1,R:2,Y:3\r\nMPU6050-P:4,R:5,Y:6\r\n"}
            << QStringList{"mpu:1|2|3"} << "";
        // Without ",R" the pitch has no end either: both stay empty and their boxes keep their values.
        QTest::newRow("reading with a missing field")
            << "M" << QStringList{"MPU6050-P:1,Y:3\r\n"} << QStringList{"mpu:||3"} << "";
        QTest::newRow("reading with the dialog closed is dropped")
            << "" << QStringList{"MPU6050-P:12,R:-5,Y:30\r\n"} << QStringList{} << "";
    }
    void replies()
    {
        QFETCH(QString, open);
        QFETCH(QStringList, chunks);
        BoardSettingsFixture f;
        // Both flags are set from the row, so an empty "open" really means that both dialogs are
        // closed.
        f.optionsOpen = open.contains(u'O');
        f.mpuOpen = open.contains(u'M');
        // Has to be connected before the first tick(), or the signals of the first chunk would be
        // lost.
        Recorder r(f);
        for (const QString &chunk : chunks)
            f.tick(chunk);
        // Signals and toasts come from two separate lists, so a row fixes the order within each
        // kind but not how the two kinds interleave.
        QStringList events = r.events;
        for (const Notice &n : f.notices)
            events << QStringLiteral("toast:") + n.key;
        // The signals in their order, then the toasts in theirs.
        QTEST(events, "events");
        QTEST(f.rx(), "left");
    }

    // Memory holds 19200 and the board confirms 38400: the file must get the new rate while memory
    // keeps the old one. Baud1 stays missing, so only the UART named in the reply is written.
    void baudReplyWritesTheFileNotTheValueInMemory()
    {
        BoardSettingsFixture f;
        f.hold(QStringLiteral("Baud2"), QStringLiteral("19200"));
        f.tick(QStringLiteral("Baud2+38400+OK\r\n"));
        QCOMPARE(f.config(QStringLiteral("Baud2")), QStringLiteral("38400"));
        QCOMPARE(f.heldValue(QStringLiteral("Baud2")), QStringLiteral("19200"));
        QCOMPARE(f.config(QStringLiteral("Baud1")), QStringLiteral("<missing>"));
    }

    void buzzerRepliesWriteTheFile()
    {
        BoardSettingsFixture f;
        f.tick(QStringLiteral("FMQDISABLE\r\n"));
        QCOMPARE(f.config(QStringLiteral("FMQ")), QStringLiteral("0"));
        f.tick(QStringLiteral("FMQENABLE\r\n"));
        QCOMPARE(f.config(QStringLiteral("FMQ")), QStringLiteral("1"));
        // The replies go to the file alone and leave no change behind in memory.
        QVERIFY(f.heldChanges().isEmpty());
    }

    void failedWriteIsReportedInsteadOfSuccess()
    {
        BoardSettingsFixture f;
        // A directory with the name of the settings file makes it impossible to write that file.
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("config.ini")));
        f.tick(QStringLiteral("FMQDISABLE\r\n"));
        f.tick(QStringLiteral("Baud1+9600+OK\r\n"));
        // The exact list also proves that neither success toast, Tmain.FMQDISABLE nor Tmain.SetOK,
        // was shown beside the failures.
        QCOMPARE(f.noticeKeys(), QStringList({"Tmain.SettingsWriteFailed", "Tmain.SettingsWriteFailed"}));
    }
};

// No widgets are used, so a core application is enough. It still provides the event loop that the
// timers need.
QTEST_GUILESS_MAIN(TestBoardSettingsReplies)
#include "tst_boardsettingsreplies.moc"
