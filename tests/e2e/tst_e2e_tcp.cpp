// The real main window against the simulated board over TCP on loopback.
#include "boardsim.h"
#include "windowprobe.h"

#include "link/tdebugform.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTest>

namespace {
// The pid of this process's child running the simulated board, or 0.
qint64 simulatorChild()
{
    // Linux lists a child under the thread that started it, so the children file of each thread is
    // read, not just that of the main one.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        // A thread can end between the listing and this line; its file is then gone and the thread
        // is skipped.
        if (!children.open(QIODevice::ReadOnly))
            continue;
        // The kernel puts a space after the last pid too, so the split leaves an empty piece. Its
        // path names no process, the open below fails and the piece is passed over.
        for (const QByteArray &pid : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            // The kernel keeps 15 characters of the name.
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("korvand-board-s"))
                return pid.trimmed().toLongLong();
        }
    }
    return 0;
}

bool processGone(qint64 pid)
{
    // The pid's directory in /proc disappears once the process has ended and been waited for, so a
    // failed open counts as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A zombie has not been waited for yet: it still counts as left behind.
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}
} // namespace

// Each slot starts its own board and window, so ports, settings and link state do not carry over
// from one to the next.
class TestE2eTcp final : public QObject
{
    Q_OBJECT

private slots:
    void identityAfterConnecting_data()
    {
        // The column names and types must match the QFETCH lines of the test, and each row streams
        // its values in this order.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("uart");
        QTest::addColumn<bool>("menu2216");
        QTest::addColumn<QString>("version");
        QTest::newRow("uart board") << QStringList{"--model", "uart"} << true << false << "V1170316";
        // A reply cut into such small pieces has to be put together again before it can be
        // recognised.
        QTest::newRow("plain board, reply in 3-byte pieces")
            << QStringList{"--model", "plain", "--chunk", "3"} << false << false << "V1170316";
        // This firmware differs from that of the other rows, so the label must come from the reply
        // and cannot be a fixed text. It is also the one row in which both flags are true.
        QTest::newRow("both, other firmware, garbage before replies")
            << QStringList{"--model", "uart2216", "--firmware", "V2261231", "--garbage", "--seed", "7"} << true
            << true << "V2261231";
    }
    void identityAfterConnecting()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, uart);
        QFETCH(bool, menu2216);
        QFETCH(QString, version);
        BoardSim sim(simArgs);
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.tcpUrl()});

        // The checks below depend on this wait: until the reply has been handled, the identity and
        // the buttons still have their starting values.
        QTRY_COMPARE_WITH_TIMEOUT(probe.version(), QStringLiteral("Firmware Version : ") + version, 5000);
        QCOMPARE(probe.button()->text(), QStringLiteral("DisConnect"));
        QVERIFY(!probe.child<QComboBox>("ComboBoxDeviceName")->isEnabled());
        QCOMPARE(w->link().identity().isuartboard, uart);
        // The board type is held as text next to the flag, and the two must agree.
        QCOMPARE(w->link().identity().boardtype, uart ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(probe.child<QPushButton>("btnsl")->isVisible(), uart);
        QCOMPARE(probe.child<QPushButton>("btnreadpwm")->isVisible(), uart);
        // The fall-sensor entry for a UART board or a model with the receiver, the
        // radio entry for the latter only.
        QCOMPARE(probe.child<QAction>("Menumpu6050")->isVisible(), uart || menu2216);
        QCOMPARE(probe.child<QAction>("Menunrf24l01")->isVisible(), menu2216);
        // An address given on the command line is saved just like one typed into the window.
        QCOMPARE(probe.config(QStringLiteral("COM")), QStringLiteral("TCP"));
        QCOMPARE(probe.config(QStringLiteral("TcpPort")), QString::number(sim.tcpPort()));

        // One query, 200 ms after the connection came up, stamped with the local time.
        QVERIFY(!w->link().identityQueryPending()); // no second one is due
        // Once the board has the mark sent here, whatever the window sent earlier has arrived too.
        // The count of one is therefore final and not just early.
        QVERIFY(sim.syncWith(w->link()));
        const QStringList lines = sim.receivedLines();
        QCOMPARE(lines.size(), 1);
        // The stamp is 12 digits long: 20 and ten more. The anchors refuse any text before or
        // after it.
        QVERIFY2(QRegularExpression(QStringLiteral("^#Veri\\+20\\d{10}$")).match(lines[0]).hasMatch(),
                 qPrintable(lines[0]));
        qint64 connectedAt = -1;
        qint64 queryAt = -1;
        for (const BoardSim::Event &e : sim.events()) {
            if (e.what == QLatin1StringView("connect"))
                connectedAt = e.ms;
            else if (e.what.startsWith(QLatin1StringView("rx #Veri+")))
                queryAt = e.ms;
        }
        // Both times start at -1, so a missing event fails here instead of giving a meaningless
        // difference below.
        QVERIFY(connectedAt >= 0 && queryAt >= 0);
        // The lower bound leaves 10 ms for rounding in timers and time stamps, the upper one
        // leaves room for a busy machine. A connection at 40 ms and a query at 243 ms give 203 and
        // pass.
        QVERIFY2(queryAt - connectedAt >= 190 && queryAt - connectedAt < 700,
                 qPrintable(QString::number(queryAt - connectedAt)));

        // Pressing the button again closes the link and clears the version.
        QTest::mouseClick(probe.button(), Qt::LeftButton);
        // Nothing is waited for after the click, so closing has to reset the button, the version
        // and the device box before the handler returns.
        QCOMPARE(probe.button()->text(), QStringLiteral("Connect"));
        QVERIFY(probe.version().isEmpty());
        QVERIFY(probe.child<QComboBox>("ComboBoxDeviceName")->isEnabled());
    }

    void laterSimplerBoardHidesButtons()
    {
        // Both boards run at once on ports of their own. The first has every extra, so whatever
        // the second lacks must visibly go away.
        BoardSim uart({QStringLiteral("--model"), QStringLiteral("uart2216")});
        BoardSim plain({QStringLiteral("--model"), QStringLiteral("plain")});
        QVERIFY(uart.start(true, false));
        QVERIFY(plain.start(true, false));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), uart.tcpUrl()});
        QTRY_VERIFY_WITH_TIMEOUT(w->link().identity().isuartboard, 5000);
        QTest::mouseClick(probe.button(), Qt::LeftButton);

        // Only the port changes; the link type and the host stay as the first connection left
        // them.
        probe.child<QLineEdit>("Editport")->setText(QString::number(plain.tcpPort()));
        QTest::mouseClick(probe.button(), Qt::LeftButton);
        // Disconnecting emptied the version, so a filled label can only be the second board's
        // answer.
        QTRY_VERIFY_WITH_TIMEOUT(!probe.version().isEmpty(), 5000);
        QVERIFY(!w->link().identity().isuartboard);
        QVERIFY(!probe.child<QPushButton>("btnsl")->isVisible());
        // Entries once shown stay for the run, whichever board answers later.
        QVERIFY(probe.child<QAction>("Menumpu6050")->isVisible());
        QVERIFY(probe.child<QAction>("Menunrf24l01")->isVisible());
    }

    void refusedConnectionIsReportedWithoutFreezing()
    {
        // Listening and then closing yields a port number that was free a moment ago. With nobody
        // listening on it any more, the connection is refused rather than left to time out.
        quint16 port = 0;
        {
            QTcpServer probeServer;
            QVERIFY(probeServer.listen(QHostAddress::LocalHost));
            port = probeServer.serverPort();
        }
        WindowProbe probe;
        Tmain *w = probe.open();
        auto *devices = probe.child<QComboBox>("ComboBoxDeviceName");
        // The device box is filled some time after the window opens; before that there would be no
        // TCP entry to find.
        QTRY_VERIFY(devices->count() > 0);
        devices->setCurrentIndex(devices->findText(QStringLiteral("TCP")));
        // Choosing TCP swaps the fields: the address appears and the baud rate, which means
        // nothing here, goes.
        QVERIFY(probe.child<QWidget>("Rectcp")->isVisible());
        QVERIFY(!probe.child<QComboBox>("ComboBoxDeviceBaud")->isVisible());
        probe.child<QLineEdit>("EditHost")->setText(QStringLiteral("127.0.0.1"));
        probe.child<QLineEdit>("Editport")->setText(QString::number(port));

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(probe.button(), Qt::LeftButton);
        // The limit applies to the click alone. The outcome arrives later through the event loop,
        // which is why the toast is waited for.
        QVERIFY(clock.elapsed() < 100); // the click returns at once
        QTRY_COMPARE(probe.toast(), QStringLiteral("TCP Connect Failed"));
        QCOMPARE(probe.button()->text(), QStringLiteral("Connect"));
        QVERIFY(probe.button()->isEnabled());
        QVERIFY(devices->isEnabled());
        QVERIFY(!w->link().links().isOpen());
        // The address is saved although the connection failed, so the user need not type it again.
        QCOMPARE(probe.config(QStringLiteral("TcpHost")), QStringLiteral("127.0.0.1"));
        QCOMPARE(probe.config(QStringLiteral("TcpPort")), QString::number(port));

        // The digits in front must not be taken as port 60: the whole text has to be a number.
        probe.child<QLineEdit>("Editport")->setText(QStringLiteral("60x"));
        QTest::mouseClick(probe.button(), Qt::LeftButton);
        QTRY_COMPARE(probe.toast(), QStringLiteral("The TCP port must be a whole number from 1 to 65535."));
    }

    void sendingWithoutLinkAsksToConnect()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        w->link().SendData(QStringLiteral("#STOP\r\n"));
        // The toast is there as soon as the call returns; no attempt to connect is made on the
        // user's behalf.
        QCOMPARE(probe.toast(), QStringLiteral("Please Connect online first!"));
        QVERIFY(!w->link().LinkIsOpen());
    }

    void boardClosingTheConnectionResetsTheButton()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart"), QStringLiteral("--drop-after"),
                      QStringLiteral("1")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.tcpUrl()});
        // The connected state has to be seen first. The button also reads Connect before any link
        // exists, so the next wait alone would pass at once.
        QTRY_COMPARE_WITH_TIMEOUT(probe.button()->text(), QStringLiteral("DisConnect"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(probe.button()->text(), QStringLiteral("Connect"), 5000);
        QVERIFY(probe.child<QComboBox>("ComboBoxDeviceName")->isEnabled());
        QVERIFY(probe.child<QWidget>("Rectcp")->isEnabled());
        QVERIFY(!w->link().links().isOpen());
        // Connecting again works.
        QTest::mouseClick(probe.button(), Qt::LeftButton);
        // The simulator goes on listening after it has dropped a connection, and the window must
        // have kept nothing from the old link that blocks a new one.
        QTRY_COMPARE_WITH_TIMEOUT(probe.button()->text(), QStringLiteral("DisConnect"), 5000);
    }

    // The version shown belongs to the board on the link; it goes when the board does.
    void versionClearsWhenTheBoardVanishes()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        QVERIFY(probe.openConnected(sim.tcpUrl()));
        QVERIFY(probe.version().contains(QLatin1StringView("V1170316")));
        // The process ends without a farewell in the protocol, so the window learns of it only
        // from the closed socket.
        sim.kill();
        QTRY_COMPARE_WITH_TIMEOUT(probe.button()->text(), QStringLiteral("Connect"), 5000);
        // Read without a further wait: the version must already be empty when the button changes
        // back.
        QCOMPARE(probe.version(), QString());
    }

    // --demo starts the simulator beside the executable on a port of its own, drives it,
    // says so, keeps the user's saved link as it was, and ends it with the window.
    void demoDrivesTheSimulatedBoard()
    {
        // The saved link is a serial port and another host, so any setting the demo wrote over
        // would be noticed below.
        WindowProbe probe("[Config]\nLang=English\nCOM=/dev/ttyUSB0\nTcpHost=192.168.4.1\nTcpPort=6000\n");
        Tmain *w = probe.open({QStringLiteral("--demo")});
        // The limit is longer than elsewhere because the simulator process has to start before
        // there is anything to connect to.
        QTRY_VERIFY_WITH_TIMEOUT(!w->link().identity().firmwareversion.isEmpty(), 10000);
        // The connect toast would still be up: the board answered within its 2 s.
        QCOMPARE_NE(probe.toast(), QStringLiteral("TCP Connect Failed"));
        QVERIFY(probe.child<QLabel>("LabelDemo")->isVisible());
        QCOMPARE(probe.child<QLabel>("LabelDemo")->text(), QStringLiteral("Demo: driving a simulated board"));
        // The pid is taken while the window still exists; after the window is gone the search
        // might find nothing, and there would be no process to check.
        const qint64 sim = simulatorChild();
        QVERIFY(sim > 0);

        // The file is read from disk while the demo link is up, so it shows what connecting did to
        // the settings and not what a later save restored.
        QFile ini(probe.dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("TcpHost=192.168.4.1"));
        QVERIFY(text.contains("TcpPort=6000"));
        QVERIFY(text.contains("COM=/dev/ttyUSB0"));

        // This destroys the window outright instead of closing it, so w must not be used
        // afterwards.
        probe.window.reset();
        QTRY_VERIFY_WITH_TIMEOUT(processGone(sim), 5000);
    }

    void hostileBoardCannotHangTheWindow_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("answers");
        // The reply sits behind a long stretch with no line end, so the receiver has to get past
        // it without stalling or losing the answer. The limit of 30 s below allows for the volume.
        QTest::newRow("flood without line ends, then garbage")
            << QStringList{"--model", "uart", "--flood", "1200000", "--garbage"} << true;
        QTest::newRow("silence") << QStringList{"--silence"} << false;
    }
    void hostileBoardCannotHangTheWindow()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, answers);
        BoardSim sim(simArgs);
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.tcpUrl()});
        // The button follows the link and not the identity, so this wait works for the silent
        // board too.
        QTRY_COMPARE_WITH_TIMEOUT(probe.button()->text(), QStringLiteral("DisConnect"), 5000);
        if (answers) {
            QTRY_COMPARE_WITH_TIMEOUT(probe.version(), QStringLiteral("Firmware Version : V1170316"), 30000);
        } else {
            // The query has gone out and the board keeps silent.
            QTRY_VERIFY_WITH_TIMEOUT(!sim.receivedLines().isEmpty(), 5000);
            // No query is pending any more, so the version is empty because the board is silent
            // and not because nothing has been asked.
            QVERIFY(!w->link().identityQueryPending());
            QVERIFY(probe.version().isEmpty());
            QVERIFY(w->link().identity().firmwareversion.isEmpty());
        }
        // Still responsive: a click is handled at once.
        QTest::mouseClick(probe.button(), Qt::LeftButton);
        QCOMPARE(probe.button()->text(), QStringLiteral("Connect"));
    }

    void debugMonitorEchoesTraffic()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        // Opened without an address, so that the monitor is up before the first byte and can show
        // the whole exchange.
        Tmain *w = probe.open();
        QTest::mouseDClick(probe.child<QWidget>("StatusBar"), Qt::LeftButton);
        QVERIFY(w->Debugmode());
        // The guarded pointer turns null when the form is deleted, which is how its end is checked
        // further down.
        QPointer<TDebugForm> monitor = w->linkFeature().debugForm();
        QVERIFY(monitor && monitor->isVisible());
        // The steps below build on these defaults: clearing is on, and other messages are filtered
        // out.
        QVERIFY(monitor->autoClear()->isChecked());
        QVERIFY(!monitor->otherData()->isChecked());

        QTRY_VERIFY(probe.child<QComboBox>("ComboBoxDeviceName")->count() > 0);
        probe.child<QComboBox>("ComboBoxDeviceName")->setCurrentText(QStringLiteral("TCP"));
        probe.child<QLineEdit>("EditHost")->setText(QStringLiteral("127.0.0.1"));
        probe.child<QLineEdit>("Editport")->setText(QString::number(sim.tcpPort()));
        QTest::mouseClick(probe.button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(monitor->receivedText().contains(QLatin1StringView("#Veri+UART+OK+V1170316")), 5000);
        QVERIFY(monitor->sentText().startsWith(QLatin1StringView("#Veri+")));

        // A line logged while the filter is on is dropped and not held back: switching the box on
        // afterwards does not bring it up.
        w->DebugLog(QStringLiteral("hidden line"));
        monitor->otherData()->setChecked(true);
        w->DebugLog(QStringLiteral("shown line"));
        QVERIFY(!monitor->receivedText().contains(QLatin1StringView("hidden line")));
        QVERIFY(monitor->receivedText().contains(QLatin1StringView("shown line")));

        // AutoClear empties a memo past 2000 characters.
        // The echo comes from the link's thread as the text goes out.
        QSignalSpy echoed(&w->link(), &BoardLink::sent);
        w->link().SendData(QString(2100, u'x') + QStringLiteral("\r\n"));
        QVERIFY(echoed.wait());
        // The text is 2100 characters and a line end, so it passes the limit. It must be seen in
        // full first and vanish after that; the clearing comes later through the event loop.
        QVERIFY(monitor->sentText().size() > 2000);
        QTRY_VERIFY(monitor->sentText().isEmpty());

        // Its own close box ends debug mode; the next double-click opens a fresh monitor.
        monitor->close();
        QVERIFY(!w->Debugmode());
        // Debug mode ends at once, but the form is deleted later, hence the wait.
        QTRY_VERIFY(monitor.isNull());
        QTest::mouseDClick(probe.child<QWidget>("StatusBar"), Qt::LeftButton);
        QVERIFY(w->linkFeature().debugForm());
        QVERIFY(w->linkFeature().debugForm()->receivedText().isEmpty());
        // With the monitor open the same double-click switches debug mode off, so it works as a
        // toggle.
        QTest::mouseDClick(probe.child<QWidget>("StatusBar"), Qt::LeftButton);
        QVERIFY(!w->Debugmode());
    }
};

QTEST_MAIN(TestE2eTcp)
#include "tst_e2e_tcp.moc"
