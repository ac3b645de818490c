// The emergency stop in the real window against the simulated board: F12 or Pause, with
// the focus in a text box or a message box, ends host playback or a list download, the
// board takes the stop of every servo as a command, and the window stays usable.
#include "boardfiles.h"
#include "boardsim.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "editor/engineplayback.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "storage/listdownload.h"
#include "storage/tsvformsvupfiles.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTest>

namespace {

constexpr int kLong = 10000;

// The board's events from the first one that is what on.
QStringList eventsFrom(const BoardSim &sim, const QString &what)
{
    QStringList out;
    for (const BoardSim::Event &e : sim.events()) {
        if (!out.isEmpty() || e.what == what)
            out << e.what;
    }
    return out;
}

} // namespace

class TestE2eStop final : public QObject
{
    Q_OBJECT

    static Tmain *active(Tmain *w)
    {
        if (!w)
            return nullptr;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }

private slots:
    void stopDuringPlayback()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = active(probe.openConnected(sim.tcpUrl(), kLong));
        QVERIFY(w);
        w->editor().commandList()->setLines({"#1P1500T300", "#2P1600T300", "#3P1700T300"});
        auto *play = probe.child<QPushButton>("btnplay");
        auto *cycle = probe.child<QPushButton>("btncplay");
        QTest::mouseClick(cycle, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sim.hasReceived(QStringLiteral("#2P1600T300")), kLong);

        // The focus in a text box, which takes every other key.
        QLineEdit *time = w->editor().timeBox();
        time->setFocus();
        QCOMPARE(QApplication::focusWidget(), time);
        const QString typed = time->text();
        QTest::keyClick(time, Qt::Key_F12);
        QVERIFY(!w->editor().playback()->isArmed()); // no later row can go out
        QCOMPARE(cycle->text(), QStringLiteral("Cycle Play"));
        QCOMPARE(play->text(), QStringLiteral("Play"));
        QCOMPARE(time->text(), typed);
        QCOMPARE(probe.toast(), QStringLiteral("Emergency stop: every servo stopped"));

        QTRY_VERIFY(sim.hasReceived(QStringLiteral("#STOP")));
        QVERIFY(sim.syncWith(w->link()));
        // The board took it as a command, and nothing but the test's mark came after it.
        const QStringList after = eventsFrom(sim, QStringLiteral("rx #STOP"));
        QCOMPARE(after.size(), 3);
        QCOMPARE(after.at(1), QStringLiteral("note servos stopped"));
        QVERIFY(BoardSim::isMark(QStringView(after.at(2)).mid(3)));

        // Usable: playback starts again, and the STOP button stops it as the key did.
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(eventsFrom(sim, QStringLiteral("rx #STOP")).filter(QStringLiteral("rx #1P1500T300")).size(), 1,
                                  kLong);
        QTest::mouseClick(probe.child<QPushButton>("btnstop"), Qt::LeftButton);
        QVERIFY(!w->editor().playback()->isArmed());
        QTRY_COMPARE(sim.receivedLines().count(QStringLiteral("#STOP")), 2);
    }

    void stopDuringDownload_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void stopDuringDownload()
    {
        QFETCH(bool, tcp);
        QTemporaryDir storage;
        BoardSim sim({QStringLiteral("--storage"), storage.path()});
        QVERIFY(sim.start(tcp, !tcp));
        WindowProbe probe;
        Tmain *w = active(probe.openConnected(tcp ? sim.tcpUrl() : sim.ptyPath(), kLong));
        QVERIFY(w);
        QStringList rows;
        for (int i = 0; i < 5000; ++i)
            rows << QStringLiteral("#1P%1T100").arg(1000 + i % 1000);
        w->editor().commandList()->setLines(rows);
        auto *download = w->findChild<ListDownload *>();
        QVERIFY(download);
        auto *btndown = probe.child<QPushButton>("btndown");
        QTest::mouseClick(btndown, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(w->link().state().Downhang >= 20, kLong);

        // A message box with a text box has the focus.
        w->storage().MenuinputcmdClick();
        TMsgFrame *box = TMsgFrame::CurrentMsgFrame();
        QVERIFY(box);
        box->input()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box->input());
        QTest::keyClick(box->input(), Qt::Key_Pause);
        QVERIFY(!w->link().state().DownStart); // not one more row goes out
        QCOMPARE(download->phase(), ListDownload::Phase::GivingUp);
        QVERIFY(box->isVisible() && box->input()->text().isEmpty()); // the box is the user's to close
        QVERIFY(answer(TMsgDlgBtn::mbNo));

        // The board ended its file on "#Stop" and took "#STOP", right behind it, as a command.
        QTRY_VERIFY2_WITH_TIMEOUT(message().startsWith(QLatin1StringView(
                                      "Download stopped. The board stored an incomplete file")),
                                  qPrintable(message() + u'|' + sim.receivedLines().mid(20).join(u'|').right(300)), kLong);
        const QStringList lines = sim.receivedLines();
        const qsizetype stop = lines.indexOf(QStringLiteral("#Stop"));
        QVERIFY(stop > 20);
        QCOMPARE(lines.value(stop + 1), QStringLiteral("#STOP"));
        const QStringList after = eventsFrom(sim, QStringLiteral("rx #Stop"));
        QVERIFY2(after.size() >= 4 && after.at(1).startsWith(QLatin1StringView("note stored 1.txt"))
                     && after.at(2) == QLatin1StringView("rx #STOP") && after.at(3) == QLatin1StringView("note servos stopped"),
                 qPrintable(after.join(u'|')));
        QFile stored(QDir(storage.path()).filePath(QStringLiteral("1.txt")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray file = stored.readAll();
        QCOMPARE(file.count("\r\n"), stop - 2); // every row before "#Stop", after the query and "#Down"
        QVERIFY(!file.contains("STOP"));
        QVERIFY(answer(TMsgDlgBtn::mbOK));

        // Usable: the list and Download are back, and a slider's move reaches the servo.
        QTRY_VERIFY(btndown->isEnabled());
        QVERIFY(!w->editor().commandList()->isReadOnly());
        w->panel().panel()->servo(5)->SetServoDQ(1700);
        QTRY_VERIFY(sim.hasReceived(QStringLiteral("#5P1700T100")));
    }

    // In the batch dialog, a file half sent: the board ends it where the next block would
    // start and takes the stop as a command.
    void stopDuringBatch()
    {
        QTemporaryDir storage;
        QTemporaryDir source;
        BoardSim sim({QStringLiteral("--storage"), storage.path()});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = active(probe.openConnected(sim.tcpUrl(), kLong));
        QVERIFY(w);
        QByteArray data;
        for (int line = 0; data.size() < 300 * 1024; ++line)
            data += "#1P" + QByteArray::number(1000 + line % 1000) + "T100\r\n";
        const QString path = source.filePath(QStringLiteral("walk.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
        file.close();

        w->storage().MenuUpFileClick();
        TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame();
        QVERIFY(frame);
        frame->selectFiles({path});
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sim.receivedBytes().size() > 4 * 1024, kLong);
        frame->grid()->setFocus(); // the focus in the dialog
        QTRY_VERIFY(frame->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);

        QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("The download was ended while walk.txt was sent; the "
                                                            "board stored an incomplete walk.txt."),
                                  kLong);
        QVERIFY(answer(TMsgDlgBtn::mbOK));
        const QStringList after = eventsFrom(sim, QStringLiteral("rx #Stop"));
        QVERIFY2(after.size() >= 4 && after.at(1).startsWith(QLatin1StringView("note batch file ended early: walk.txt"))
                     && after.contains(QStringLiteral("rx #STOP"))
                     && after.indexOf(QStringLiteral("note servos stopped")) == after.indexOf(QStringLiteral("rx #STOP")) + 1,
                 qPrintable(after.join(u'|')));
        QFile stored(QDir(storage.path()).filePath(QStringLiteral("walk.txt")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray kept = stored.readAll();
        QCOMPARE(kept.size() % 1024, 0); // whole blocks only
        QVERIFY(data.startsWith(kept) && kept.size() < data.size());

        // Usable: the dialog closes, and a slider's move reaches the servo.
        QTRY_VERIFY(frame->closeButton()->isEnabled());
        QTest::mouseClick(frame->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!TsvFormsvUpFiles::UpFilesFrame());
        w->panel().panel()->servo(5)->SetServoDQ(1700);
        QTRY_VERIFY(sim.hasReceived(QStringLiteral("#5P1700T100")));
    }
};

QTEST_MAIN(TestE2eStop)
#include "tst_e2e_stop.moc"
