// The settings snapshot: "Read the settings" sends the read, the reply is collected piece
// by piece into set.ini, and its 29 values go into memory and config.ini.
#include "boardsettings/settingsreadbranch.h"
#include "boardsettingsfixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The shortest complete reply used here: opening line, one line with two pairs, closing line, each
// ended by CR LF. It is 54 characters long.
const QString kReply = QStringLiteral("#Start\r\n{\"Usart1_BaudRate\":\"115200\",\"FMQ\":\"0\"}\r\n#End\r\n");
// What kReply becomes: "#Start" turns into the section header and each pair into a line. The comma
// and the closing brace each give a CR LF, and the reply line's own CR LF then makes the blank
// line before "#End".
const QByteArray kSetIni = "[Config]\r\nUsart1_BaudRate=115200\r\nFMQ=0\r\n\r\n#End\r\n";

// Every key of the snapshot with its expected value: the defaults, then the changes.
QHash<QString, QString> expectedValues(const QStringList &changes)
{
    // A snapshot replaces all the keys: one that the reply leaves out is expected at its default,
    // not at its earlier value. That is why the defaults go in first and the changes overwrite
    // them.
    QHash<QString, QString> values;
    for (const BoardSnapshot::Key &k : BoardSnapshot::keys())
        values.insert(k.setting, Settings::defaultValue(k.setting));
    // Cut at the first '=' only, so "PS2_L_1=#1=2" gives the value "#1=2".
    for (const QString &change : changes)
        values.insert(change.section(u'=', 0, 0), change.section(u'=', 1));
    return values;
}

// Compares both places a value must reach, memory and config.ini. It does not stop at the first
// difference, so one failing run logs every key that is wrong.
bool holdsEverywhere(const BoardSettingsFixture &f, const QHash<QString, QString> &values)
{
    bool ok = true;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (f.heldValue(it.key()) != it.value() || f.config(it.key()) != it.value()) {
            qWarning() << it.key() << "memory" << f.heldValue(it.key()) << "config" << f.config(it.key())
                       << "expected" << it.value();
            ok = false;
        }
    }
    return ok;
}

} // namespace

// Each case presses the read button through btnreadallsetClick(), which sends the command and
// makes the read pending, then hands over reply text with tick(). The read ends on the closing
// line, on silence or on too much text, and the checks look at set.ini, memory, config.ini, the
// notices and the text left in rx().
class TestSettingsRead final : public QObject
{
    Q_OBJECT

private slots:
    void startSendsTheReadAndWaits()
    {
        BoardSettingsFixture f;
        f.controller->btnreadallsetClick();
        QCOMPARE(f.sent, QStringList{"#FRead-conf\r\n"});
        QVERIFY(f.controller->readPending());
        // Two complete lines but no closing one: the values must wait in the buffer, with nothing
        // written and no notice given. setIni() returns "<missing>" when there is no file.
        f.tick(QStringLiteral("#Start\r\n{\"FMQ\":\"0\"}\r\n"));
        QVERIFY(f.controller->readPending());
        QCOMPARE(f.setIni(), QByteArray("<missing>"));
        QVERIFY(f.notices.isEmpty());
    }

    // The reply in two pieces, split at every place: the same snapshot, completed in the
    // tick in which the closing line's CR LF arrives.
    void anySplit_data()
    {
        QTest::addColumn<int>("at");
        // Both ends are included: 0 makes the first piece empty and size() the second, so the 54
        // characters give 55 rows.
        for (int at = 0; at <= kReply.size(); ++at)
            QTest::addRow("split at %d", at) << at;
    }
    void anySplit()
    {
        QFETCH(int, at);
        BoardSettingsFixture f;
        f.controller->btnreadallsetClick();
        f.tick(kReply.left(at));
        // Still pending even when just the last LF is outstanding, at 53. At 54 the first tick
        // completes the read and the second one brings no text.
        QCOMPARE(f.controller->readPending(), at < kReply.size());
        f.tick(kReply.mid(at));
        QVERIFY(!f.controller->readPending());
        QCOMPARE(f.setIni(), kSetIni);
        QVERIFY(holdsEverywhere(f, expectedValues({"Baud1=115200", "FMQ=0"})));
        QCOMPARE(f.noticeKeys(), QStringList{"Tmain.ReadSetOK"});
        // The whole reply has been taken out of the receive buffer, so nothing is left over to be
        // read as another reply.
        QVERIFY(f.rx().isEmpty());
    }

    void oneCharacterPerTick()
    {
        BoardSettingsFixture f;
        f.controller->btnreadallsetClick();
        // Here every CR and its LF arrive in different ticks, and so do all the letters of
        // "#Start" and "#End".
        for (const QChar c : kReply)
            f.tick(QString(c));
        QCOMPARE(f.setIni(), kSetIni);
        QCOMPARE(f.noticeKeys(), QStringList{"Tmain.ReadSetOK"});
    }

    void replyShapes_data()
    {
        // Each chunk is one tick. `setIni` is the exact content of the file, while `changes` lists
        // only the values that differ from the defaults.
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QByteArray>("setIni");
        QTest::addColumn<QStringList>("changes");

        // FMQ=1 appears in set.ini but not among the changes, since 1 is its default. Each line of
        // the reply leaves a blank line after its pairs.
        QTest::newRow("pairs over several lines, every kind of key")
            << QStringList{"#Start\r\n{\"Usart1_BaudRate\":\"19200\",\"Usart2_BaudRate\":\"38400\",\r\n",
                           "\"Usart3_BaudRate\":\"57600\",\"Usart4_BaudRate\":\"128000\",\"FMQ\":\"1\",\r\n",
                           "\"PS2_R_1\":\"#3GC2\",\"Nrf24L05\":\"#12GC1\"}\r\n#End\r\n"}
            << QByteArray("[Config]\r\nUsart1_BaudRate=19200\r\nUsart2_BaudRate=38400\r\n\r\n"
                          "Usart3_BaudRate=57600\r\nUsart4_BaudRate=128000\r\nFMQ=1\r\n\r\n"
                          "PS2_R_1=#3GC2\r\nNrf24L05=#12GC1\r\n\r\n#End\r\n")
            << QStringList{"Baud1=19200",  "Baud2=38400",   "Baud3=57600",
                           "Baud4=128000", "PS2_R_1=#3GC2", "Nrf24L05=#12GC1"};
        // A blank line holds nothing; what follows it still belongs to the snapshot.
        QTest::newRow("a blank line inside the reply")
            << QStringList{"#Start\r\n{\"Usart2_BaudRate\":\"38400\",\r\n\r\n\"FMQ\":\"0\"}\r\n#End\r\n"}
            << QByteArray("[Config]\r\nUsart2_BaudRate=38400\r\n\r\nFMQ=0\r\n\r\n#End\r\n")
            << QStringList{"Baud2=38400", "FMQ=0"};
        // "End" in a command value is no closing line: the keys after it are not lost.
        QTest::newRow("End inside a value")
            << QStringList{"#Start\r\n{\"PS2_L_U\":\"#EndGC1\",\r\n\"Nrf24L12\":\"#5GC2\"}\r\n#End\r\n"}
            << QByteArray("[Config]\r\nPS2_L_U=#EndGC1\r\n\r\nNrf24L12=#5GC2\r\n\r\n#End\r\n")
            << QStringList{"PS2_L_U=#EndGC1", "Nrf24L12=#5GC2"};
        // The conversion does not look at quotes: the colon inside the value becomes '=' and the
        // comma a line break. "#1:2,3" thus ends as "#1=2", with the "3" alone on the next line.
        QTest::newRow("a value with a colon and a comma is cut there")
            << QStringList{"#Start\r\n{\"PS2_L_1\":\"#1:2,3\"}\r\n#End\r\n"}
            << QByteArray("[Config]\r\nPS2_L_1=#1=2\r\n3\r\n\r\n#End\r\n") << QStringList{"PS2_L_1=#1=2"};
        // Servo_Count is written to set.ini like any pair but is not a snapshot key, so it reaches
        // neither memory nor config.ini.
        QTest::newRow("keys beyond the 29 go to set.ini only")
            << QStringList{"#Start\r\n{\"Servo_Count\":\"32\",\"FMQ\":\"0\"}\r\n#End\r\n"}
            << QByteArray("[Config]\r\nServo_Count=32\r\nFMQ=0\r\n\r\n#End\r\n") << QStringList{"FMQ=0"};
        // The two Chinese characters become the four bytes B6 AF D7 F7 in set.ini, while memory
        // and config.ini are compared as text.
        QTest::newRow("Chinese in a value, in the board's code page")
            << QStringList{QString::fromUtf8("#Start\r\n{\"PS2_L_2\":\"#动作GC1\"}\r\n#End\r\n")}
            << QByteArray("[Config]\r\nPS2_L_2=#\xB6\xAF\xD7\xF7GC1\r\n\r\n#End\r\n")
            << QStringList{QString::fromUtf8("PS2_L_2=#动作GC1")};
    }
    void replyShapes()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QByteArray, setIni);
        QFETCH(QStringList, changes);
        BoardSettingsFixture f;
        // Created before the read starts, so that it counts every emission; a finished read must
        // announce its values exactly once, however many chunks it took.
        QSignalSpy applied(f.controller.get(), &BoardSettingsController::boardValuesApplied);
        f.controller->btnreadallsetClick();
        for (const QString &chunk : chunks)
            f.tick(chunk);
        QVERIFY(!f.controller->readPending());
        QCOMPARE(f.setIni(), setIni);
        QVERIFY(holdsEverywhere(f, expectedValues(changes)));
        QCOMPARE(f.noticeKeys(), QStringList{"Tmain.ReadSetOK"});
        QCOMPARE(applied.size(), 1);
        // The signal carries one ordered list of key and value. It has all 29 keys even if the
        // reply named only one, because the rest come with their defaults.
        const auto values = applied.at(0).at(0).value<QList<QPair<QString, QString>>>();
        QCOMPARE(values.size(), 29);
        QCOMPARE(values.first().first, QStringLiteral("Baud1"));
        QCOMPARE(values.last().first, QStringLiteral("Nrf24L12"));
    }

    // A reply without its "#Start" line holds no settings block: the values, config.ini
    // and set.ini stay as they were, and the user is told.
    void replyWithoutSettingsChangesNothing()
    {
        BoardSettingsFixture f;
        // Values are put in memory, config.ini and set.ini beforehand, so that a wrong reset to
        // the defaults or a rewritten file would show.
        f.hold(QStringLiteral("Baud1"), QStringLiteral("57600"));
        f.hold(QStringLiteral("PS2_L_U"), QStringLiteral("#9GC9"));
        QVERIFY(f.settings.setValues({{QStringLiteral("Baud1"), QStringLiteral("57600")},
                                      {QStringLiteral("PS2_L_U"), QStringLiteral("#9GC9")}}));
        QFile old(f.setIniPath());
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kSetIni) == kSetIni.size());
        old.close();
        // The raw bytes are compared later, which also catches a rewrite that keeps the values but
        // changes the layout. The lambda closes the file again before the read begins.
        const QByteArray configBefore = [&] {
            QFile c(f.dir.filePath(QStringLiteral("config.ini")));
            return c.open(QIODevice::ReadOnly) ? c.readAll() : QByteArray();
        }();

        f.controller->btnreadallsetClick();
        // The pair itself is well formed; only the opening line is lacking. The closing line still
        // ends the read, so the user need not wait for the timeout.
        f.tick(QStringLiteral("{\"Usart1_BaudRate\":\"115200\"}\r\n"));
        f.tick(QStringLiteral("#End\r\n"));
        QVERIFY(!f.controller->readPending());
        QCOMPARE(f.noticeKeys(), QStringList{"TsvFormOptions.ReadSetNoSettings"});
        QVERIFY(f.heldChanges().isEmpty());
        QFile c(f.dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), configBefore);
        QCOMPARE(f.setIni(), kSetIni);

        // The next read with its block is taken as usual.
        f.notices.clear();
        // A refused reply must leave no state behind that spoils the next read. The notices were
        // cleared so that only this read's result is compared.
        f.controller->btnreadallsetClick();
        f.tick(kReply);
        QCOMPARE(f.noticeKeys(), QStringList{"Tmain.ReadSetOK"});
        QCOMPARE(f.heldValue(QStringLiteral("Baud1")), QStringLiteral("115200"));
    }

    void startWithoutLinkThenAgain()
    {
        BoardSettingsFixture f;
        f.link = false;
        f.controller->btnreadallsetClick();
        QVERIFY(f.sent.isEmpty());
        QCOMPARE(f.noticeKeys(), QStringList{"Tmain.MustLink"});
        // A read that could not be sent must not wait, or the user would later get a timeout
        // notice on top of the one about the link.
        QVERIFY(!f.controller->readPending());
        // An answer nobody asked for completes nothing.
        f.tick(kReply);
        QCOMPARE(f.setIni(), QByteArray("<missing>"));
        // The unrequested text is dropped from the buffer; left there, it could be taken for the
        // start of the next answer.
        QVERIFY(f.rx().isEmpty());

        f.link = true;
        f.controller->btnreadallsetClick();
        QCOMPARE(f.sent, QStringList{"#FRead-conf\r\n"});
        f.tick(kReply);
        QCOMPARE(f.setIni(), kSetIni);
        QCOMPARE(f.noticeKeys(), QStringList({"Tmain.MustLink", "Tmain.ReadSetOK"}));
    }

    void newStartWhilePendingStartsAfresh()
    {
        BoardSettingsFixture f;
        f.controller->btnreadallsetClick();
        f.tick(QStringLiteral("#Start\r\n{\"Usart1_BaudRate\":\"19200\",\r\n"));
        QCOMPARE(f.controller->readPending(), true);
        // The second click discards the half snapshot collected so far. The 19200 for UART 1 must
        // therefore appear nowhere, and Baud1 is expected at its default.
        f.controller->btnreadallsetClick();
        f.tick(QStringLiteral("#Start\r\n{\"Usart3_BaudRate\":\"57600\"}\r\n#End\r\n"));
        // The pending read does not block the button: each click sends its own command.
        QCOMPARE(f.sent.size(), 2);
        QCOMPARE(f.setIni(), QByteArray("[Config]\r\nUsart3_BaudRate=57600\r\n\r\n#End\r\n"));
        QVERIFY(holdsEverywhere(f, expectedValues({"Baud3=57600"})));
    }

    void silenceEndsTheRead()
    {
        BoardSettingsFixture f;
        f.hold(QStringLiteral("Baud1"), QStringLiteral("57600"));
        f.controller->btnreadallsetClick();
        f.tick(QStringLiteral("#Start\r\n{\"Usart1"));
        // The limit is counted from the last data. With S for kSilence: the second piece arrives
        // at S-1, the read still waits at 2S-2, and it ends at 2S-1, exactly S after that piece.
        f.clock = SettingsReadBranch::kSilence - 1;
        f.tick();
        QVERIFY(f.controller->readPending());
        f.tick(QStringLiteral("_BaudRate")); // new data: the silence starts again
        f.clock += SettingsReadBranch::kSilence - 1;
        f.tick();
        QVERIFY(f.controller->readPending());
        f.clock += 1;
        f.tick();
        QVERIFY(!f.controller->readPending());
        QCOMPARE(f.noticeKeys(), QStringList{"TsvFormOptions.ReadSetTimeOut"});
        // The rest arriving late is no snapshot any more.
        f.tick(QStringLiteral("\":\"115200\"}\r\n#End\r\n"));
        // The aborted read has written nothing, and the value held in memory is not replaced by a
        // default.
        QCOMPARE(f.setIni(), QByteArray("<missing>"));
        QCOMPARE(f.heldValue(QStringLiteral("Baud1")), QStringLiteral("57600"));
        QCOMPARE(f.config(QStringLiteral("Baud1")), QStringLiteral("<missing>"));
    }

    // A board that keeps sending lines never falls silent: the size bound ends the read,
    // and nothing of what it sent is taken.
    void endlessReplyEndsTheRead()
    {
        BoardSettingsFixture f;
        f.controller->btnreadallsetClick();
        f.tick(QStringLiteral("#Start\r\n"));
        // One line has 12 characters, so each tick brings 4096 times 12, or 49152. The clock is
        // never moved, so silence cannot be what ends this read.
        const QString lines = QStringLiteral("\"FMQ\":\"0\",\r\n").repeated(4096);
        // The upper limit keeps the test from running for ever if the read does not end by itself;
        // the check after the loop then fails instead.
        for (qsizetype sent = 0; sent <= 4 * SettingsReadBranch::kMaxText && f.controller->readPending();
             sent += lines.size())
            f.tick(lines);
        QVERIFY(!f.controller->readPending());
        QCOMPARE(f.noticeKeys(), QStringList{"TsvFormOptions.ReadSetTooLong"});
        QCOMPARE(f.setIni(), QByteArray("<missing>"));
        QVERIFY(f.rx().isEmpty());
    }

    // What follows the closing line in the same read is another reply.
    void replyAfterTheClosingLine()
    {
        BoardSettingsFixture f;
        f.controller->btnreadallsetClick();
        // The snapshot has to stop right after the closing line's CR LF. Swallowing the rest would
        // lose the FMQENABLE reply, whose notice must follow in the same tick.
        f.tick(QStringLiteral("#Start\r\n{\"Usart2_BaudRate\":\"19200\"}\r\n#End\r\nFMQENABLE\r\n"));
        QCOMPARE(f.setIni(), QByteArray("[Config]\r\nUsart2_BaudRate=19200\r\n\r\n#End\r\n"));
        QCOMPARE(f.noticeKeys(), QStringList({"Tmain.ReadSetOK", "Tmain.FMQENABLE"}));
        QVERIFY(f.rx().isEmpty());
    }

    void valueWithControlCharacterIsNotStored()
    {
        BoardSettingsFixture f;
        f.hold(QStringLiteral("PS2_L_U"), QStringLiteral("#9GC9"));
        f.controller->btnreadallsetClick();
        f.tick(QStringLiteral(
            "#Start\r\n{\"PS2_L_U\":\"#1GC1\t#2GC1\",\"PS2_L_D\":\"#3GC1\",\"Nrf24L03\":\"#4\x01\"}\r\n"
            "#End\r\n"));
        // A refused key keeps its old value in memory and is not reset to a default; config.ini
        // does not get it at all. The other keys of the same reply are stored, including Baud4,
        // which the reply does not name.
        QCOMPARE(f.heldValue(QStringLiteral("PS2_L_U")), QStringLiteral("#9GC9"));
        QCOMPARE(f.config(QStringLiteral("PS2_L_U")), QStringLiteral("<missing>"));
        QCOMPARE(f.config(QStringLiteral("Nrf24L03")), QStringLiteral("<missing>"));
        QCOMPARE(f.config(QStringLiteral("PS2_L_D")), QStringLiteral("#3GC1"));
        QCOMPARE(f.config(QStringLiteral("Baud4")), QStringLiteral("256000"));
        // Reported once, naming every refused key.
        QCOMPARE(f.notices.size(), 1);
        QCOMPARE(f.notices.at(0).key, QStringLiteral("TsvFormOptions.BoardValueUnsafe"));
        // One argument with the names joined by a comma and a space, not one argument per key.
        QCOMPARE(f.notices.at(0).args, QStringList{"PS2_L_U, Nrf24L03"});
    }

    void failedWritesAreReported_data()
    {
        QTest::addColumn<QString>("fault");
        // Chooses which path the notice must name. The two files are written independently: when
        // one fails, the other must still be written.
        QTest::addColumn<bool>("setIniFails");
        QTest::newRow("set.ini: no folder") << "no folder" << true;
        QTest::newRow("set.ini read-only") << "set.ini read-only" << true;
        QTest::newRow("config.ini: a folder in its place") << "config.ini folder" << false;
        QTest::newRow("config.ini read-only") << "config.ini read-only" << false;
    }
    void failedWritesAreReported()
    {
        QFETCH(QString, fault);
        QFETCH(bool, setIniFails);
        BoardSettingsFixture f(fault == QLatin1StringView("no folder") ? QStringLiteral("gone") : QString());
        const QString configPath = f.dir.filePath(QStringLiteral("config.ini"));
        const QByteArray old = "[Config]\r\nold=1\r\n";
        // Writes known content first and takes the write permission away after closing. The old
        // content then shows whether the file was left alone.
        const auto readOnly = [&old](const QString &path) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        };
        // A folder under the file's name cannot be opened for writing as a file.
        if (fault == QLatin1StringView("config.ini folder"))
            QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("config.ini")));
        else if (fault == QLatin1StringView("config.ini read-only"))
            readOnly(configPath);
        else if (fault == QLatin1StringView("set.ini read-only"))
            readOnly(f.setIniPath());
        f.controller->btnreadallsetClick();
        f.tick(kReply);
        QVERIFY(!f.controller->readPending());
        QCOMPARE(f.notices.size(), 1);
        QCOMPARE(f.notices.at(0).key, QStringLiteral("Tmain.SettingsWriteFailed"));
        QCOMPARE(f.notices.at(0).args.at(0), setIniFails ? f.setIniPath() : configPath);
        // What the board sent is held all the same, and written wherever that works.
        QCOMPARE(f.heldValue(QStringLiteral("Baud1")), QStringLiteral("115200"));
        // In the read-only case the file exists but holds only the key `old`, so Baud1 is reported
        // as missing there too.
        QCOMPARE(f.config(QStringLiteral("Baud1")),
                 setIniFails ? QStringLiteral("115200") : QStringLiteral("<missing>"));
        if (fault == QLatin1StringView("no folder"))
            QCOMPARE(f.setIni(), QByteArray("<missing>"));
        else
            QCOMPARE(f.setIni(), setIniFails ? old : kSetIni);
        // Only this fault leaves a config.ini that can be read back; in its place the folder case
        // has a directory.
        if (fault == QLatin1StringView("config.ini read-only")) {
            QFile file(configPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), old);
        }
    }

    // The conversion and the test for the closing line are checked on single lines, without a
    // controller. `ini` is the converted text and `closes` tells whether the line ends the
    // snapshot.
    void iniLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("closes");
        // Quotes and the opening brace vanish, ':' becomes '=', and the comma and the closing
        // brace each become a CR LF.
        QTest::newRow("pairs") << R"({"A":"1","B":"2"})"
                               << "A=1\r\nB=2\r\n"
                               << false;
        QTest::newRow("closing line") << "#End"
                                      << "#End" << true;
        QTest::newRow("closing line after the last pair") << R"("A":"1"}#End)"
                                                          << "A=1\r\n#End" << true;
        QTest::newRow("End inside a value") << R"("A":"#EndGC1",)"
                                            << "A=#EndGC1\r\n"
                                            << false;
        // Quotes decide it: "End" outside them closes the snapshot even inside a longer word,
        // while the same letters inside a quoted value do not.
        QTest::newRow("End in a key outside quotes") << "Ending:1"
                                                     << "Ending=1" << true;
    }
    void iniLines()
    {
        QFETCH(QString, line);
        QTEST(SettingsReadBranch::iniLine(line), "ini");
        QTEST(SettingsReadBranch::closesSnapshot(line), "closes");
    }
};

// No widgets are used here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestSettingsRead)
#include "tst_settingsread.moc"
