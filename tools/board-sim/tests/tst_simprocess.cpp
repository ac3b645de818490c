// Runs the real korvand-board-sim executable and talks to it as the host program would.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 20 bytes with the line end; the tests that split it cut after 10, which leaves "#Veri+2025" and
// "01021705\r\n".
const QByteArray kQuery("#Veri+202501021705\r\n");

// The simulator as a child process; terminated when the fixture goes.
class SimProcess
{
public:
    // A failed QVERIFY returns from the test at once, so the child is ended here and not left
    // running. The result of stop() is dropped; a test that cares calls stop() itself first.
    ~SimProcess() { stop(); }

    // Starts the simulator and reads the first `lineCount` lines it prints.
    bool start(const QStringList &args, int lineCount)
    {
        process.start(QStringLiteral(BOARDSIM_EXECUTABLE), args);
        if (!process.waitForStarted(5000))
            return false;
        // Limits the whole wait to 10 seconds; the single waits below are short so that the limit
        // is looked at often.
        QElapsedTimer clock;
        clock.start();
        while (lines.size() < lineCount && clock.elapsed() < 10000) {
            // Lines already buffered are taken first, because waitForReadyRead waits for new data
            // and would miss them.
            if (!process.canReadLine() && !process.waitForReadyRead(100))
                continue;
            // Stops at the wanted count and leaves further output in the process buffer.
            while (process.canReadLine() && lines.size() < lineCount)
                lines << QString::fromLocal8Bit(process.readLine()).trimmed();
        }
        return lines.size() == lineCount;
    }

    // Picks the port out of a printed line, since with --tcp 0 it is known only after the start.
    // Returns 0 for a line that is missing or has another form; value() gives an empty text for an
    // index out of range.
    quint16 tcpPort(int line) const
    {
        static const QRegularExpression pattern(QStringLiteral("^tcp://127\\.0\\.0\\.1:(\\d+)$"));
        const QRegularExpressionMatch match = pattern.match(lines.value(line));
        return match.hasMatch() ? match.captured(1).toUShort() : 0;
    }

    // CPU time (user + system) used so far, in clock ticks.
    qint64 cpuTicks() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // Fields after the command name, which is in parentheses and may hold blanks.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // The list begins with field 3 of the stat line, the process state, so index 11 is field
        // 14 (user time) and 12 is field 15 (system time). A short or unreadable line gives -1.
        return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
    }

    // Ends the simulator with SIGTERM; returns what went wrong, or an empty text when it
    // left cleanly (exit status 0, nothing on stderr: a sanitizer report would be there).
    QString stop()
    {
        // A process that has already ended gives an empty text whatever its exit code was, so
        // tests that expect it to end by itself check the code themselves. It also makes a second
        // call harmless.
        if (process.state() == QProcess::NotRunning)
            return {};
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            // Waits after the kill too, so that the QProcess is not destroyed while its child
            // still runs.
            process.waitForFinished(5000);
            return QStringLiteral("did not end on SIGTERM");
        }
        // Read after the process has finished, so that messages printed while it was shutting down
        // are included.
        const QByteArray errors = process.readAllStandardError();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !errors.isEmpty())
            return QStringLiteral("exit code %1: %2").arg(process.exitCode()).arg(QString::fromLocal8Bit(errors));
        return {};
    }

    QProcess process;
    QStringList lines;
};

// Reads until `marker` has arrived (or the device closes, or time runs out).
QByteArray readUntil(QIODevice &device, const QByteArray &marker, int timeoutMs = 5000)
{
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    while (!data.contains(marker) && clock.elapsed() < timeoutMs) {
        // Waiting bytes are read before the connection state is looked at, so data sent just
        // before a disconnect is not lost. For a serial port the cast gives null and only the
        // timeout ends the wait.
        if (device.bytesAvailable() > 0 || device.waitForReadyRead(50))
            data += device.readAll();
        else if (auto *socket = qobject_cast<QAbstractSocket *>(&device);
                 socket && socket->state() == QAbstractSocket::UnconnectedState)
            break;
    }
    return data;
}

// A file that can't be opened reads as empty, so a test that polls a log simply tries again while
// the file is not there yet.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The events of a time log without their times; checks that times never go backwards.
QStringList timeLogEvents(const QString &path)
{
    QStringList events;
    // Below any valid time, so a first line at 0 ms passes. Equal times in a row are allowed.
    qint64 last = -1;
    for (const QByteArray &line : readFile(path).split('\n')) {
        if (line.isEmpty())
            continue;
        // "12 connect" splits at index 2 into the time 12 and the event "connect"; later blanks
        // stay in the event.
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        const qint64 ms = line.left(blank).toLongLong(&ok);
        // The bad line replaces the whole list, so the caller's comparison fails and prints it.
        if (!ok || ms < last)
            return {QStringLiteral("bad line: ") + QString::fromLatin1(line)};
        last = ms;
        events << QString::fromLatin1(line.mid(blank + 1));
    }
    return events;
}

bool connectTo(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(5000);
}

} // namespace

// Each test starts simulators of its own and can run alone or in any order. They share the
// temporary folder, so each uses file names that no other test uses.
class TestSimProcess : public QObject
{
    Q_OBJECT

private slots:
    void tcpIdentity();
    void tcpClientsAreIndependent();
    void tcpFaultsAndDrop();
    void silenceStillRecords();
    void tcpStorageExchanges();
    void tcpSettingsExchanges();
    void ptyAsSerialPort();
    void ptyDropEndsSimulator();
    void commandLineErrors();
    void exchangeFaults_data();
    void exchangeFaults();

private:
    // Deleted with the test object, along with the logs and storage folders in it.
    QTemporaryDir m_dir;
};

void TestSimProcess::tcpIdentity()
{
    const QString timeLog = m_dir.filePath("tcp-time.log");
    const QString rxLog = m_dir.filePath("tcp-rx.bin");
    SimProcess sim;
    // Port 0 lets the system choose a free port, so runs side by side don't collide; the printed
    // line tells which one it was.
    QVERIFY(sim.start({"--tcp", "0", "--model", "uart", "--timelog", timeLog, "--log", rxLog}, 1));
    const quint16 port = sim.tcpPort(0);
    QVERIFY2(port != 0, qPrintable(sim.lines.value(0)));

    QTcpSocket socket;
    QVERIFY(connectTo(socket, port));
    // The length is given because the text holds a NUL, at which the constructor would otherwise
    // stop: #, two GBK bytes, the NUL and the line end make 6.
    const QByteArray sent = kQuery + QByteArray("#\xd6\xd0\x00\r\n", 6); // GBK text and a NUL
    socket.write(sent);
    QCOMPARE(readUntil(socket, "\r\n"), QByteArray("#Veri+UART+OK+V1170316\r\n"));
    QVERIFY2(!socket.waitForReadyRead(200), "exactly one reply");

    // The raw log keeps every byte as sent, line ends and NUL included, while the time log below
    // has one event per line with unprintable bytes written as \xNN.
    QCOMPARE(readFile(rxLog), sent);
    QCOMPARE(timeLogEvents(timeLog),
             (QStringList{"connect", "rx #Veri+202501021705", "rx #\\xD6\\xD0\\x00"}));

    QCOMPARE(sim.stop(), QString()); // with a client still connected
}

void TestSimProcess::tcpClientsAreIndependent()
{
    SimProcess sim;
    QVERIFY(sim.start({"--tcp", "0"}, 1));
    QTcpSocket first, second;
    QVERIFY(connectTo(first, sim.tcpPort(0)));
    QVERIFY(connectTo(second, sim.tcpPort(0)));

    // Half a line is left open on this connection while the other one is used.
    first.write(kQuery.first(10));
    QVERIFY(first.waitForBytesWritten(1000));
    second.write(kQuery.sliced(10)); // would complete the first client's line if input were shared
    // The second client has sent "01021705\r\n", a whole line but not a query, so it gets no
    // reply.
    QVERIFY(!second.waitForReadyRead(200));
    second.write(kQuery);
    QCOMPARE(readUntil(second, "\r\n"), QByteArray("#Veri+PWM32+OK+V1170316\r\n"));
    QVERIFY(!first.waitForReadyRead(100));
    // Completes the half line sent at the start: it was kept through the other client's traffic,
    // and the query is answered as usual.
    first.write(kQuery.sliced(10));
    QCOMPARE(readUntil(first, "\r\n"), QByteArray("#Veri+PWM32+OK+V1170316\r\n"));
    QCOMPARE(sim.stop(), QString());
}

void TestSimProcess::tcpFaultsAndDrop()
{
    SimProcess sim;
    QVERIFY(sim.start({"--tcp", "0", "--flood", "3000", "--chunk", "7", "--garbage", "--seed", "5",
                       "--latency", "100", "--drop-after", "1"},
                      1));
    const QByteArray reply("#Veri+PWM32+OK+V1170316\r\n");

    QTcpSocket socket;
    QVERIFY(connectTo(socket, sim.tcpPort(0)));
    socket.write(kQuery); // arrives during the flood; the reply queues behind it
    QElapsedTimer clock;
    clock.start();
    // Flood and junk hold no line end, so the first one to arrive is that of the reply.
    QByteArray data = readUntil(socket, "\r\n");
    // The clock started after the write, and still at least the latency has to pass.
    QVERIFY(clock.elapsed() >= 100);
    QVERIFY(data.endsWith(reply));
    const QByteArray flood = data.chopped(reply.size());
    // Flood and garbage never contain a line end; the garbage brings a NUL.
    QVERIFY(flood.size() > 3000);
    QVERIFY(!flood.contains('\r') && !flood.contains('\n'));
    // The flood is exactly 3000 bytes, so whatever lies beyond them and before the reply is the
    // garbage burst.
    QVERIFY(flood.sliced(3000).contains('\0'));

    // The line count was reached: this client is dropped, the simulator goes on.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        QVERIFY(socket.waitForDisconnected(3000));
    // The new client is answered although the limit of one line was used up before, so lines are
    // counted per connection.
    QTcpSocket next;
    QVERIFY(connectTo(next, sim.tcpPort(0)));
    next.write(kQuery);
    // endsWith, because this client gets its own flood and junk ahead of the reply.
    QVERIFY(readUntil(next, "\r\n").endsWith(reply));
    QCOMPARE(sim.stop(), QString());
}

void TestSimProcess::silenceStillRecords()
{
    const QString timeLog = m_dir.filePath("silent-time.log");
    SimProcess sim;
    QVERIFY(sim.start({"--tcp", "0", "--silence", "--timelog", timeLog}, 1));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, sim.tcpPort(0)));
    socket.write(kQuery);
    // There is no reply to wait for, so silence is shown by a wait that runs out.
    QVERIFY(!socket.waitForReadyRead(300));
    socket.disconnectFromHost();
    // Polled, because the simulator notes the disconnect in its own time. The received line must
    // be in the log although it was not answered.
    QTRY_COMPARE(timeLogEvents(timeLog), (QStringList{"connect", "rx #Veri+202501021705", "disconnect"}));
    QCOMPARE(sim.stop(), QString());
}

void TestSimProcess::tcpStorageExchanges()
{
    // Both downloads over real TCP with split replies, into a storage folder the test reads.
    const QString dir = m_dir.filePath("storage/board");
    QVERIFY(QDir().mkpath(dir));
    {
        // The block closes the file and so writes it out before the simulator starts and lists the
        // folder.
        QFile seeded(dir + "/7.txt");
        QVERIFY(seeded.open(QIODevice::WriteOnly));
        seeded.write("#1P1500T100\r\n");
    }
    const QString timeLog = m_dir.filePath("storage-time.log");
    SimProcess sim;
    QVERIFY(sim.start({"--tcp", "0", "--storage", dir, "--chunk", "5", "--timelog", timeLog}, 1));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, sim.tcpPort(0)));

    socket.write("#FList#Flist\r\n");
    const QByteArray list = readUntil(socket, "\r\n");
    // 13 is the length of the seeded row, 11 characters and the line end. "conf" is listed
    // although the test did not create it, and its size is left open.
    QVERIFY2(list.startsWith("{\"FileList\":[{\"name\":\"7.txt\",\"size\":13},{\"name\":\"conf\",\"size\":"),
             list.constData());

    socket.write("#Down\r\n");
    // The go-ahead is a bare "A" without a line end; comparing the whole result shows that nothing
    // else came with it.
    QCOMPARE(readUntil(socket, "A"), QByteArray("A"));
    // Each row waits for its own "A" before the next is sent, the way a host paces the download.
    for (const QByteArray row : {"#1P1600T500", "#2P1400T500"}) {
        socket.write(row + "\r\n");
        QCOMPARE(readUntil(socket, "A"), QByteArray("A"));
    }
    socket.write("#Stop\r\n");
    // The reply gives the number of rows, here 2, padded to four digits.
    QCOMPARE(readUntil(socket, "\r\n"), QByteArray("Down+OK+0002\r\n"));
    // Only the rows and their line ends are stored, 2 x 13 = 26 bytes, without the #Down and #Stop
    // around them.
    QCOMPARE(readFile(dir + "/1.txt"), QByteArray("#1P1600T500\r\n#2P1400T500\r\n"));

    // 60 lines of 48 letters and a line end, 3000 bytes. The line ends inside must be stored as
    // data and not end a command.
    QByteArray data;
    for (int i = 0; i < 3000; ++i)
        data.append(i % 50 == 48 ? '\r' : i % 50 == 49 ? '\n' : static_cast<char>('a' + i % 26));
    socket.write("#Down-walk.txt-3000\r\n");
    // Sends blocks of 1024, 1024 and 952 bytes, each after an "A". The last one is answered by the
    // closing line instead, so one "A" too many would fail the comparison after the loop.
    for (qsizetype at = 0; at < data.size(); at += 1024) {
        QCOMPARE(readUntil(socket, "A"), QByteArray("A"));
        socket.write(data.sliced(at, qMin<qsizetype>(1024, data.size() - at)));
    }
    QCOMPARE(readUntil(socket, "\r\n"), QByteArray("#Down+File\r\n"));
    QCOMPARE(readFile(dir + "/walk.txt"), data);

    // A name that would leave the folder: no reply, nothing written, a note in the log.
    socket.write("#Down-../escape.txt-3\r\n#ReCK\r\n");
    // Both commands went out together. The first reply to arrive is the one to #ReCK, which shows
    // that the refused download was not answered and did not swallow the next line as its data.
    QVERIFY(readUntil(socket, "\r\n").startsWith("#CK#1P1500#2P1500"));
    // The parent folder is where the refused name points, and it must still hold nothing but the
    // board's folder.
    QCOMPARE(QDir(m_dir.filePath("storage")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"board"});
    QTRY_VERIFY(timeLogEvents(timeLog).contains("note batch file refused: refused file name ../escape.txt"));
    // Read again after the wait above, so the list holds the events of all the exchanges.
    const QStringList events = timeLogEvents(timeLog);
    QVERIFY(events.contains("rx #2P1400T500"));
    QVERIFY(events.contains("note stored 1.txt 26 bytes"));
    QVERIFY(events.contains("note stored walk.txt 3000 bytes"));
    QCOMPARE(sim.stop(), QString());
}

void TestSimProcess::tcpSettingsExchanges()
{
    // The settings, the sensor and key events through split, junk-led replies: the fault
    // options reach every one of them.
    const QString dir = m_dir.filePath("settings/board");
    const QString timeLog = m_dir.filePath("settings-time.log");
    SimProcess sim;
    QVERIFY(sim.start({"--tcp", "0", "--model", "uart2216", "--storage", dir, "--chunk", "3", "--garbage",
                       "--key-events", "7U,7D", "--key-interval", "20", "--timelog", timeLog},
                      1));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, sim.tcpPort(0)));
    // The replies in what arrived. Junk holds no upper-case letter and no line end, so it
    // can neither form nor split one.
    static const QRegularExpression reply(QStringLiteral(
        "(Key=\\d+[UD]|Baud\\d\\+\\d+\\+OK|FMQDISABLE|FMQENABLE|PS2\\+OK|Nrf24L01\\+OK|Mpu\\.1\\.\\+OK"
        "|MPU6050-P:-?\\d+,R:-?\\d+,Y:-?\\d+)\r\n"));
    // Latin-1 maps each byte to one character, so junk bytes can't upset the matching. The pattern
    // requires the line end but captures the reply without it.
    const auto replies = [](const QByteArray &data) {
        QStringList found;
        for (const QRegularExpressionMatch &match : reply.globalMatch(QString::fromLatin1(data)))
            found << match.captured(1);
        return found;
    };

    // Nothing has been sent yet: key events start by themselves once a client is connected.
    const QByteArray keys = readUntil(socket, "Key=7D\r\n");
    QCOMPARE(replies(keys), (QStringList{"Key=7U", "Key=7D"}));
    QVERIFY(keys.size() > QByteArray("Key=7U\r\nKey=7D\r\n").size()); // junk came first

    socket.write("#Baud2=38400\r\n#FMQDISABLE\r\n");
    QCOMPARE(replies(readUntil(socket, "FMQDISABLE\r\n")), (QStringList{"Baud2+38400+OK", "FMQDISABLE"}));
    // Builds twelve pairs, "#1K#1GC1" up to "#12K#12GC1", behind the command name.
    QByteArray ps2 = "#PS2";
    for (int k = 1; k <= 12; ++k)
        ps2 += "#" + QByteArray::number(k) + "K#" + QByteArray::number(k) + "GC1";
    // replace() changes its object, so it works on a copy and the PS2 line stays as built. Both
    // commands travel in one write and must be answered in order.
    socket.write(ps2 + "\r\n" + QByteArray(ps2).replace("#PS2", "#Nrf") + "\r\n");
    QCOMPARE(replies(readUntil(socket, "Nrf24L01+OK\r\n")), (QStringList{"PS2+OK", "Nrf24L01+OK"}));

    // The block as the host reads it; the folder holds the same pairs.
    socket.write("#FRead-conf\r\n");
    QByteArray block = readUntil(socket, "#End\r\n");
    // Cuts off the junk that came before the block.
    block = block.sliced(block.indexOf("#Start\r\n"));
    QVERIFY(block.endsWith("}\r\n#End\r\n"));
    // One line end belongs to #Start and one to #End, which leaves five for the content.
    QCOMPARE(block.count("\r\n"), 7);
    // Values set by the commands above: the rate from #Baud2, 0 from #FMQDISABLE, and one pair
    // each from the PS2 and the Nrf lines.
    for (const char *pair : {"\"Usart2_BaudRate\":\"38400\"", "\"FMQ\":\"0\"", "\"PS2_R_1\":\"#11GC1\"",
                             "\"Nrf24L05\":\"#5GC1\""})
        QVERIFY2(block.contains(pair), pair);
    QCOMPARE("#Start\r\n" + readFile(dir + "/conf") + "#End\r\n", block);

    socket.write("#SMPU6050\r\n");
    QByteArray stream;
    while (stream.count("MPU6050-") < 4) {
        const QByteArray more = readUntil(socket, "\r\n");
        // A read that times out comes back empty; without this check the loop would go on forever
        // if the stream stopped.
        QVERIFY(!more.isEmpty());
        stream += more;
    }
    socket.write("#NMPU6050\r\n#Mpu.1.+012.-005.05.#0GC1\r\n");
    // Readings already on their way may still arrive after the stop command, so the rest is added
    // to the stream and the answer to the second command marks its end.
    stream += readUntil(socket, "Mpu.1.+OK\r\n");
    QStringList readings = replies(stream);
    QCOMPARE(readings.takeLast(), QStringLiteral("Mpu.1.+OK"));
    // With the final answer taken off, all that remains must be readings.
    QCOMPARE(readings.filter(QStringLiteral("MPU6050-")).size(), readings.size());
    QVERIFY(readings.size() >= 4);
    // At least three different readings; a repeated one is allowed, a constant value is not.
    QVERIFY(QSet<QString>(readings.cbegin(), readings.cend()).size() > 2); // the values move
    QVERIFY(!socket.waitForReadyRead(300)); // stopped: nothing follows

    socket.write("#255PMOD4\r\n#USB2U2\r\n");
    // This note belongs to the last command sent, so once it is there the lines before it have
    // been logged as well.
    QTRY_VERIFY(timeLogEvents(timeLog).contains("note USB passed through to UART 2"));
    const QStringList events = timeLogEvents(timeLog);
    QVERIFY(events.contains("rx #255PMOD4"));
    QVERIFY(events.contains("note bus servos: 360 degrees continuous"));
    // Taken apart from "#Mpu.1.+012.-005.05.#0GC1", with signs and leading zeros kept.
    QVERIFY(events.contains("note fall sensor set: pitch +012 roll -005 tolerance 05 command #0GC1"));
    QCOMPARE(sim.stop(), QString());
}

void TestSimProcess::ptyAsSerialPort()
{
    const QString timeLog = m_dir.filePath("pty-time.log");
    SimProcess sim;
    // Both transports at once: the terminal's path is printed first, the TCP line second.
    QVERIFY(sim.start({"--tcp", "0", "--pty", "--model", "2216", "--timelog", timeLog}, 2));
    const QString path = sim.lines[0];
    QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
    QVERIFY(sim.tcpPort(1) != 0);

    // Open, ask, close, twice: the host reopening the port must find the board still
    // there, and must not get the reply that the first opening left unread.
    for (int round = 0; round < 2; ++round) {
        QSerialPort port(path);
        port.setBaudRate(QSerialPort::Baud115200);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        port.write(kQuery);
        // Pushes the query out before the wait or the close, as no event loop has run yet to send
        // it.
        QVERIFY(port.waitForBytesWritten(1000));
        if (round == 0) {
            // Long enough for the reply to arrive; it is deliberately not read, so it is still
            // pending when the port closes.
            QTest::qWait(200);
        } else {
            QByteArray data = readUntil(port, "\r\n");
            // Looks for anything beyond the first line: a reply left over from round 0 would make
            // two of them and fail the comparison.
            if (port.waitForReadyRead(100))
                data += port.readAll();
            QCOMPARE(data, QByteArray("#Veri+2216+OK+V1170316\r\n"));
        }
        port.close();
        // Gives the simulator time to notice the close, so that the next opening counts as a new
        // connection.
        QTest::qWait(100);
    }
    QStringList expected;
    for (int round = 0; round < 2; ++round)
        expected << "connect" << "rx #Veri+202501021705" << "disconnect";
    QCOMPARE(timeLogEvents(timeLog), expected);

    // With no host on the port the simulator waits without spinning.
    const qint64 before = sim.cpuTicks();
    QTest::qWait(600);
    const qint64 used = sim.cpuTicks() - before;
    // At the usual 100 ticks a second a busy loop would use about 60 in these 600 ms, so fewer
    // than 30 means that it sleeps. The first part catches a failed reading, -1.
    QVERIFY2(before >= 0 && used < 30, qPrintable(QString::number(used)));
    QCOMPARE(sim.process.state(), QProcess::Running);
    QCOMPARE(sim.stop(), QString());
}

void TestSimProcess::ptyDropEndsSimulator()
{
    SimProcess sim;
    QVERIFY(sim.start({"--pty", "--model", "uart", "--drop-after", "1"}, 1));
    QSerialPort port(sim.lines[0]);
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    port.write(kQuery);
    QCOMPARE(readUntil(port, "\r\n"), QByteArray("#Veri+UART+OK+V1170316\r\n"));
    // With the terminal as the only transport a drop ends the whole simulator, while over TCP it
    // costs one client its connection. The exit is checked here because stop() reports nothing for
    // a process that has already ended.
    QVERIFY(sim.process.waitForFinished(5000));
    QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.process.exitCode(), 0);
    QVERIFY(sim.process.readAllStandardError().isEmpty());
}

void TestSimProcess::commandLineErrors()
{
    QProcess bad;
    bad.start(QStringLiteral(BOARDSIM_EXECUTABLE), {"--tcp", "0", "--model", "nope"});
    QVERIFY(bad.waitForFinished(5000));
    QCOMPARE(bad.exitStatus(), QProcess::NormalExit);
    // 2 stands for a bad command line; a valid one whose storage can't be set up ends with 1, as
    // checked below.
    QCOMPARE(bad.exitCode(), 2);
    QVERIFY(bad.readAllStandardError().contains("--model"));
    // Nothing on standard output, so a host program that reads the address there can't take the
    // error for one.
    QVERIFY(bad.readAllStandardOutput().isEmpty());

    QProcess help;
    help.start(QStringLiteral(BOARDSIM_EXECUTABLE), {"--help"});
    QVERIFY(help.waitForFinished(5000));
    QCOMPARE(help.exitCode(), 0);
    const QByteArray helpText = help.readAllStandardOutput();
    QVERIFY(helpText.contains("--drop-after"));
    QVERIFY(helpText.contains("--storage"));

    // A storage folder that cannot be made: a clear error, no board.
    QFile plain(m_dir.filePath("not-a-folder"));
    // Creates a plain file under the name then given as the storage folder, so no folder can be
    // made there.
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QProcess noStorage;
    noStorage.start(QStringLiteral(BOARDSIM_EXECUTABLE), {"--tcp", "0", "--storage", plain.fileName()});
    QVERIFY(noStorage.waitForFinished(5000));
    QCOMPARE(noStorage.exitCode(), 1);
    QVERIFY(noStorage.readAllStandardError().contains("not-a-folder"));
}

void TestSimProcess::exchangeFaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("pty");
    // Over TCP all eight kinds are run; the terminal repeats the three below.
    for (const char *kind : {"silence", "cut", "garbage", "bytes", "slow", "stall", "drop", "restart"})
        QTest::newRow(qPrintable(QStringLiteral("tcp ") + QLatin1String(kind))) << QString::fromLatin1(kind) << false;
    for (const char *kind : {"stall", "drop", "restart"})
        QTest::newRow(qPrintable(QStringLiteral("pty ") + QLatin1String(kind))) << QString::fromLatin1(kind) << true;
}

// The fault hits the file list only: the identity before it and every exchange after it
// are answered as usual.
void TestSimProcess::exchangeFaults()
{
    QFETCH(QString, kind);
    QFETCH(bool, pty);
    // Long enough to tell a delayed reply from a normal one, yet well within the 5 second
    // timeouts.
    constexpr int kFaultMs = 300;
    const QByteArray reply("#Veri+UART+OK+V1170316\r\n");
    const QByteArray list("#FList#Flist\r\n");
    SimProcess sim;
    QStringList args = pty ? QStringList{"--pty"} : QStringList{"--tcp", "0"};
    args << "--model" << "uart" << "--fault" << kind << "--fault-on" << "#FList" << "--fault-time"
         << QString::number(kFaultMs);
    QVERIFY(sim.start(args, 1));
    QTcpSocket socket;
    // Built in the TCP case too, where its name is no port, but opened only for pty rows.
    QSerialPort port(sim.lines[0]);
    // From here on most steps use the common QIODevice interface, so both transports run through
    // the same code.
    QIODevice *device = &socket;
    if (pty) {
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        device = &port;
    } else {
        QVERIFY(connectTo(socket, sim.tcpPort(0)));
    }
    device->write(kQuery);
    // This line doesn't begin with "#FList", so the fault must not have started yet.
    QCOMPARE(readUntil(*device, "\r\n"), reply);

    QElapsedTimer clock;
    clock.start();
    device->write(list);
    if (kind == QLatin1String("drop")) {
        if (pty) {
            port.flush(); // no event loop runs to write it
            QVERIFY(sim.process.waitForFinished(5000));
            QCOMPARE(sim.process.exitCode(), 0);
            return;
        }
        // The connection closes without a single byte, which also ends readUntil before its
        // timeout.
        QCOMPARE(readUntil(socket, "\r\n"), QByteArray());
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(connectTo(socket, sim.tcpPort(0)));
        socket.write(kQuery);
        QCOMPARE(readUntil(socket, "\r\n"), reply);
        // The same request from a new connection is answered, so the fault was used up for the
        // whole simulator and not just for the dropped client.
        socket.write(list);
        QVERIFY(readUntil(socket, "\r\n").startsWith("{\"FileList\""));
        QCOMPARE(sim.stop(), QString());
        return;
    }
    if (kind == QLatin1String("restart")) {
        // The banner instead of the list; the line that met the restart is not answered.
        QCOMPARE(readUntil(*device, "\r\n"), reply);
    }
    QList<int> pieces;
    // A second query, sent without waiting for the list. Its reply marks the end of whatever the
    // fault lets through, even if that is nothing.
    device->write(kQuery);
    QByteArray data;
    // Read by hand instead of with readUntil, because the size of each piece is needed below.
    while (!data.endsWith(reply) && clock.elapsed() < 5000) {
        if (device->bytesAvailable() > 0 || device->waitForReadyRead(50)) {
            const QByteArray piece = device->readAll();
            data += piece;
            pieces << int(piece.size());
        }
    }
    // Measured from the list request to the identity reply, so a delay of the list holds up the
    // reply behind it.
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(data.endsWith(reply), data.constData());
    // What remains is just what the faulty exchange delivered.
    data.chop(reply.size());

    // The fault is over: the same request is answered whole.
    device->write(list);
    // Fetched after the fault as the pattern to compare with, so the test needn't know the list's
    // exact content.
    const QByteArray full = readUntil(*device, "\r\n");
    QVERIFY2(full.startsWith("{\"FileList\"") && full.endsWith("\r\n"), full.constData());

    if (kind == QLatin1String("silence") || kind == QLatin1String("restart"))
        QCOMPARE(data, QByteArray());
    else if (kind == QLatin1String("cut"))
        QCOMPARE(data, full.first(full.size() / 2));
    else if (kind == QLatin1String("garbage")) {
        // The reply itself is complete, and the junk stands in front of it without a line end.
        QVERIFY(data.endsWith(full));
        const QByteArray junk = data.chopped(full.size());
        QVERIFY(!junk.isEmpty() && !junk.contains('\r') && !junk.contains('\n'));
    } else {
        // For bytes, slow and stall: the content is untouched and only its timing differs.
        QCOMPARE(data, full);
    }
    // One piece for the list and one for the identity would make two; more than that shows the
    // list was split on its way.
    if (kind == QLatin1String("bytes"))
        QVERIFY2(pieces.size() > 2, qPrintable(QString::number(pieces.size())));
    if (kind == QLatin1String("slow") || kind == QLatin1String("stall"))
        QVERIFY2(elapsed >= kFaultMs, qPrintable(QString::number(elapsed)));
    // Apart from drop, the simulator must survive its fault and still end cleanly on request.
    QCOMPARE(sim.stop(), QString());
}

// Sockets, serial ports and child processes need an application object but no display.
QTEST_GUILESS_MAIN(TestSimProcess)
#include "tst_simprocess.moc"
