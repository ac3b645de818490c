// The real main window against the simulated board through a pseudo-terminal, the
// way a USB serial adapter is used.
#include "boardfiles.h"
#include "editor/commandlistmodel.h"
#include "boardsim.h"
#include "windowprobe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Every board here is started with the pseudo-terminal only, so its path plays the part of a
// serial device. The tests reach it in two ways: by choosing it in the window's boxes, or by
// passing it with --connect.
class TestE2ePty final : public QObject
{
    Q_OBJECT

private slots:
    void serialLinkCarriesTheIdentityExchange()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("2216")});
        QVERIFY(sim.start(false, true));
        // Set before the window opens, so that the pseudo-terminal can be offered in the device
        // box.
        qputenv("KORVAND_EXTRA_PORTS", sim.ptyPath().toUtf8());
        WindowProbe probe;
        Tmain *w = probe.open();
        auto *devices = probe.child<QComboBox>("ComboBoxDeviceName");
        auto *bauds = probe.child<QComboBox>("ComboBoxDeviceBaud");
        // The list may fill after the window is open. Once this holds, the findText used to select
        // the port cannot return -1.
        QTRY_VERIFY(devices->findText(sim.ptyPath()) >= 0);
        QCOMPARE(devices->itemText(devices->count() - 1), QStringLiteral("TCP"));

        devices->setCurrentIndex(devices->findText(sim.ptyPath()));
        bauds->setCurrentIndex(bauds->findText(QStringLiteral("115200")));
        // A serial device needs a rate and no address, so the baud box shows and the TCP part is
        // hidden.
        QVERIFY(bauds->isVisible());
        QVERIFY(!probe.child<QWidget>("Rectcp")->isVisible());
        QTest::mouseClick(probe.button(), Qt::LeftButton);
        QTRY_COMPARE(probe.button()->text(), QStringLiteral("DisConnect"));
        // Device and rate are locked while the link is open, and both are released by the
        // disconnect below.
        QVERIFY(!devices->isEnabled());
        QVERIFY(!bauds->isEnabled());
        QCOMPARE(probe.config(QStringLiteral("COM")), sim.ptyPath());
        QCOMPARE(probe.config(QStringLiteral("Baud")), QStringLiteral("115200"));

        // The caption only tells that the port is open. The version needs the board's answer, so
        // it gets a wait of its own, and the checks on the model rely on it.
        QTRY_COMPARE_WITH_TIMEOUT(probe.version(), QStringLiteral("Firmware Version : V1170316"), 5000);
        // A model with the receiver: both entries appear.
        QVERIFY(probe.child<QAction>("Menunrf24l01")->isVisible());
        QVERIFY(probe.child<QAction>("Menumpu6050")->isVisible());
        QVERIFY(!w->link().identity().isuartboard);
        // One line in all: the identity was asked for once and nothing else was sent on
        // connecting.
        QCOMPARE(sim.receivedLines().size(), 1);
        QVERIFY(sim.receivedLines().constFirst().startsWith(QLatin1StringView("#Veri+")));

        // Chinese text goes out in GBK on a serial link.
        w->link().SendData(QStringLiteral("#FRead-动作\r\n"));
        // Each of the two characters takes two bytes in GBK, where UTF-8 would need three. The
        // bytes are written as escapes so that the expected value does not depend on the encoding
        // of this source file.
        QTRY_VERIFY(sim.receivedBytes().contains("#FRead-\xB6\xAF\xD7\xF7\r\n"));

        QTest::mouseClick(probe.button(), Qt::LeftButton);
        // Checked without waiting: closing the link resets the button and the boxes within the
        // click.
        QCOMPARE(probe.button()->text(), QStringLiteral("Connect"));
        QVERIFY(devices->isEnabled());
        QVERIFY(bauds->isEnabled());
        QVERIFY(!w->link().links().isOpen());
    }

    void busyOrMissingPortSaysWhy()
    {
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), QStringLiteral("/dev/ttyKORVANDnone")});
        // What the fix says depends on the adapters plugged into this machine.
        QTRY_VERIFY(probe.toast().startsWith(QLatin1StringView("/dev/ttyKORVANDnone does not exist. ")));
        QCOMPARE(probe.button()->text(), QStringLiteral("Connect"));
        QVERIFY(!w->link().links().isOpen());
        // The choice is remembered even though the port did not open.
        QCOMPARE(probe.config(QStringLiteral("COM")), QStringLiteral("/dev/ttyKORVANDnone"));
    }

    // Any path given is the serial link, also one outside /dev such as a socat link.
    void deviceLinkOutsideDevConnects()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(false, true));
        // Locals are destroyed in reverse order: the window goes first, then the directory with
        // the link, and the board last, so the port outlives its user.
        QTemporaryDir links;
        const QString link = links.filePath(QStringLiteral("ttyV0"));
        QVERIFY(QFile::link(sim.ptyPath(), link));
        WindowProbe probe;
        QVERIFY(probe.openConnected(link));
        QCOMPARE(probe.button()->text(), QStringLiteral("DisConnect"));
    }

    // A port another program holds names that program and its process, instead of
    // advice about groups.
    void heldPortNamesItsHolder()
    {
        BoardSim sim({});
        QVERIFY(sim.start(false, true));
        // Holds the list and also serves as the other program's settings folder, which keeps its
        // settings apart from the window's.
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("hold.txt"));
        {
            // The inner scope closes the file, so the row is on disk before the other process
            // reads it.
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#1P1500T200\r\n");
        }
        QProcess holder;
        // --cycle keeps the program playing, and so holding the port, until it is terminated
        // below.
        holder.start(QStringLiteral(KORVAND_BIN_DIR "/korvand-cli"),
                     {QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--connect"), sim.ptyPath(),
                      QStringLiteral("play"), list, QStringLiteral("--cycle")});
        // A row on the board proves that the other program has the port open. Without this wait
        // the window could open it first and there would be no holder to name.
        QTRY_VERIFY_WITH_TIMEOUT(sim.receivedCommands().contains(QStringLiteral("#1P1500T200")), 10000);
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.ptyPath()});
        QTRY_VERIFY2(probe.toast().startsWith(QStringLiteral("%1 is held by korvand-cli (process %2). Close korvand-cli")
                                                  .arg(sim.ptyPath())
                                                  .arg(holder.processId())),
                     qPrintable(probe.toast()));
        QVERIFY(!w->link().links().isOpen());
        holder.terminate();
        // The exit code means something only once the process has ended.
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0); // a stopped playback is a success
    }

    // At 9600 baud a row naming all 32 servos needs about 264 ms on the wire: with less
    // time of its own the board falls behind, and the user is told before it plays.
    void slowRateIsToldBeforePlay()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("2216")});
        QVERIFY(sim.start(false, true));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.ptyPath(), QStringLiteral("--baud"),
                               QStringLiteral("9600")});
        QTRY_COMPARE_WITH_TIMEOUT(probe.version(), QStringLiteral("Firmware Version : V1170316"), 5000);
        // The servo part is 9 × 7 + 23 × 8 = 247 characters. With "T100" and the line end that
        // makes 253 bytes, and at ten bits a byte 9600 baud carries 960 bytes a second: about 264
        // ms.
        QString all;
        for (int n = 1; n <= 32; ++n)
            all += QStringLiteral("#%1P1500").arg(n);
        CommandListModel *list = w->editor().commandList();
        // T100 and T50 are below what their rows need on the wire; T900 is above it. The second
        // row is only 13 bytes, about 14 ms, so T500 is ample.
        list->setLines({all + "T100", QStringLiteral("#1P1600T500"), all + "T50", all + "T900"});
        // The model gives the warning as a tooltip per row and an empty string for a row that
        // keeps up. Rows count from 0 here, while the question to the user counts from 1.
        const auto tip = [list](int row) { return list->data(list->index(row, 0), Qt::ToolTipRole).toString(); };
        QVERIFY2(tip(0).contains(QLatin1StringView("9600")), qPrintable(tip(0)));
        QVERIFY(tip(1).isEmpty());
        QVERIFY(!tip(2).isEmpty());
        QVERIFY(tip(3).isEmpty());

        auto *play = probe.child<QPushButton>("btnplay");
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_COMPARE(message(), QStringLiteral("At 9600 baud rows 1 and 3 need more time on the wire than they give "
                                               "the servos: the motion will slow there. Go on?"));
        // No leaves playback unstarted, and the answer is not remembered: the next click asks
        // again.
        QVERIFY(answer(TMsgDlgBtn::mbNo));
        QCOMPARE(play->text(), QStringLiteral("Play"));
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_VERIFY(!message().isEmpty());
        QVERIFY(answer(TMsgDlgBtn::mbYes));
        // The second row arriving shows that playback went on past a slow row after Yes.
        QTRY_VERIFY_WITH_TIMEOUT(sim.hasReceived(QStringLiteral("#1P1600T500")), 5000);
        QTest::mouseClick(play, Qt::LeftButton);
        QCOMPARE(play->text(), QStringLiteral("Play"));
    }

    void vanishingBoardResetsTheButton()
    {
        // Held by pointer so that the board can be destroyed in mid-test while the window lives
        // on.
        auto sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim->start(false, true));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim->ptyPath(), QStringLiteral("--baud"),
                               QStringLiteral("1000000")});
        // The identity must be in before the board goes, so that the loss hits a working link and
        // not one still being set up.
        QTRY_COMPARE_WITH_TIMEOUT(probe.version(), QStringLiteral("Firmware Version : V1170316"), 5000);
        sim.reset(); // the cable is pulled
        // Nothing is clicked: the window has to notice the loss by itself and offer Connect again.
        QTRY_COMPARE_WITH_TIMEOUT(probe.button()->text(), QStringLiteral("Connect"), 5000);
        QVERIFY(!w->link().links().isOpen());
        QVERIFY(probe.child<QComboBox>("ComboBoxDeviceName")->isEnabled());
    }
};

QTEST_MAIN(TestE2ePty)
#include "tst_e2e_pty.moc"
