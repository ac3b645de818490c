#include "linkengine.h"

#include "link/livethrottle.h"
#include "link/protocol.h"
#include "link/textcodec.h"
#include "link/threadhandoff.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace std::chrono;

LinkEngine::LinkEngine(QObject *parent)
    : QObject(parent)
    , m_decoder(TextCodec::streamDecoder())
{
    m_gate.limits().setReferenceSource([this](int channel) { return m_references[std::size_t(channel)]; });
    m_references.fill(1500);
    m_clock.start();
}

LinkEngine::~LinkEngine()
{
    if (m_tcp)
        m_tcp->disconnect(this);
    ThreadHandoff::release(thread()); // the manager waits for the thread, then reads on
}

bool LinkEngine::event(QEvent *event)
{
    return ThreadHandoff::take(this, event) || QObject::event(event);
}

LinkEngine::TimingPriority LinkEngine::raiseTimingPriority()
{
    // The lowest real-time level: ahead of every ordinary task, so a row leaves on time
    // when every core is busy, yet below the system's own real-time work. Allowed to
    // root or with an RLIMIT_RTPRIO grant; otherwise a larger share, or the usual one.
    sched_param param{};
    param.sched_priority = 1;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0)
        return TimingPriority::RealTime;
    if (setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), -10) == 0)
        return TimingPriority::Raised;
    return TimingPriority::Normal;
}

void LinkEngine::init()
{
    m_timingPriority = raiseTimingPriority();
    // Created here, on the engine's thread, so their notifiers belong to it.
    m_serial = new QSerialPort(this);
    connect(m_serial, &QSerialPort::errorOccurred, this, &LinkEngine::onSerialError);
    connect(m_serial, &QSerialPort::readyRead, this, &LinkEngine::readAvailable);
    connect(m_serial, &QSerialPort::bytesWritten, this, [this](qint64 count) {
        if (m_pumpRows.empty()) {
            ThreadHandoff::release(this);
            emit bytesSent(count);
        } else {
            m_heldSent += count; // told with the held requests
        }
    });

    m_heldTimer = new QTimer(this);
    m_heldTimer->setSingleShot(true);
    connect(m_heldTimer, &QTimer::timeout, this, &LinkEngine::releaseHeld);

    m_connectDeadline = new QTimer(this);
    m_connectDeadline->setSingleShot(true);
    m_connectDeadline->setInterval(kTcpConnectDeadline);
    connect(m_connectDeadline, &QTimer::timeout, this, &LinkEngine::onConnectDeadline);

    m_live = new LiveThrottle({[this] { return backlog(); },
                               [this](const QList<std::pair<int, int>> &pulses) { send(Protocol::livePose(pulses)); },
                               [this] {
                                   if (m_livePending)
                                       m_livePending->fetch_sub(std::exchange(m_liveTaken, 0));
                               }},
                              this);
    resetTcp();
}

LinkEngine::OpenError LinkEngine::openError(QSerialPort::SerialPortError error, bool mayOpen)
{
    switch (error) {
    case QSerialPort::PermissionError:
        // Qt reports a port locked or held exclusively by another program as a permission
        // error too; only a device this user may not open is a matter of permissions.
        return mayOpen ? OpenError::Busy : OpenError::Permission;
    case QSerialPort::DeviceNotFoundError:
        return OpenError::NotFound;
    case QSerialPort::OpenError: // already open here
        return OpenError::Busy;
    default:
        return OpenError::Other;
    }
}

bool LinkEngine::mayOpen(const QString &portName)
{
#ifdef Q_OS_UNIX
    const QString path = portName.contains(u'/') ? portName : QStringLiteral("/dev/") + portName;
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(portName)
    return true;
#endif
}

bool LinkEngine::isOpen() const
{
    return (m_serial && m_serial->isOpen()) || (m_tcpUp && m_tcp->state() == QAbstractSocket::ConnectedState);
}

void LinkEngine::openSerial(quint64 attempt, const QString &portName, qint32 baud)
{
    const auto finish = [&](OpenError error, const QString &detail) {
        ThreadHandoff::release(this);
        emit serialOpenFinished(attempt, portName, int(error), detail);
    };
    stopRowPump();
    if (m_serial->isOpen())
        m_serial->close();
    m_live->clear();
    m_serial->setPortName(portName);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_serial->open(QIODevice::ReadWrite)) {
        const OpenError error = openError(m_serial->error(), mayOpen(portName));
        const QString detail = m_serial->errorString();
        m_serial->clearError();
        finish(error, detail);
        return;
    }
    if (!m_serial->setBaudRate(baud)) {
        const QString detail = m_serial->errorString();
        m_serial->close();
        m_serial->clearError();
        finish(OpenError::Other, detail);
        return;
    }
    m_baud = baud;
    // Adapters that wire DTR or RTS to the board's reset must see them low; a
    // pseudo-terminal has neither line, which is fine.
    m_serial->setDataTerminalReady(false);
    m_serial->setRequestToSend(false);
    m_serial->clearError();
    m_serial->clear();
    m_decoder.resetState();
    m_session = attempt;
    m_gate.restart();
    finish(OpenError::None, {});
}

void LinkEngine::closeSerial(quint64 attempt)
{
    if (attempt != 0 && attempt != m_session)
        return;
    m_live->clear();
    stopRowPump();
    if (m_serial->isOpen())
        m_serial->close();
}

void LinkEngine::onSerialError(QSerialPort::SerialPortError error)
{
    // Errors that mean the device is gone close the link (a failing read would
    // otherwise fire again and again); a failed single write is dropped.
    if (error != QSerialPort::ResourceError && error != QSerialPort::PermissionError
        && error != QSerialPort::DeviceNotFoundError && error != QSerialPort::ReadError)
        return;
    if (!m_serial->isOpen())
        return;
    const QString name = m_serial->portName();
    m_live->clear();
    stopRowPump();
    m_serial->close();
    m_serial->clearError();
    ThreadHandoff::release(this);
    emit serialLost(m_session, name);
}

void LinkEngine::resetTcp()
{
    if (m_tcp) {
        m_tcp->disconnect(this);
        m_tcp->abort();
        m_tcp->deleteLater();
    }
    m_tcp = new QTcpSocket(this);
    m_tcpUp = false;
    connect(m_tcp, &QTcpSocket::connected, this, &LinkEngine::onTcpConnected);
    connect(m_tcp, &QTcpSocket::disconnected, this, &LinkEngine::onTcpDisconnected);
    connect(m_tcp, &QTcpSocket::errorOccurred, this, &LinkEngine::onTcpError);
    connect(m_tcp, &QTcpSocket::readyRead, this, &LinkEngine::readAvailable);
}

void LinkEngine::connectTcp(quint64 attempt, const QString &host, quint16 port)
{
    // A socket the peer closed may still hold its last bytes until now; start afresh.
    if (m_connecting || m_tcpUp || m_tcp->state() != QAbstractSocket::UnconnectedState)
        resetTcp();
    m_live->clear();
    stopRowPump();
    m_connecting = true;
    m_connectAttempt = attempt;
    m_decoder.resetState();
    m_connectDeadline->start();
    m_tcp->connectToHost(host, port);
}

void LinkEngine::onTcpConnected()
{
    if (m_connecting)
        finishConnect(true);
}

void LinkEngine::onTcpError(QAbstractSocket::SocketError)
{
    if (m_connecting)
        finishConnect(false);
    // Errors on an established connection end in disconnected(), handled there.
}

void LinkEngine::onConnectDeadline()
{
    if (m_connecting)
        finishConnect(false);
}

void LinkEngine::finishConnect(bool connected)
{
    m_connecting = false;
    m_connectDeadline->stop();
    if (connected) {
        m_tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_tcpUp = true;
        m_session = m_connectAttempt;
        m_gate.restart();
    } else {
        resetTcp(); // a fresh client, so no half-open attempt lingers
    }
    ThreadHandoff::release(this);
    emit tcpConnectFinished(m_connectAttempt, connected);
}

void LinkEngine::onTcpDisconnected()
{
    if (!m_tcpUp)
        return;
    readAvailable(); // the last words of a board that closed the connection
    m_tcpUp = false;
    m_live->clear();
    stopRowPump();
    ThreadHandoff::release(this);
    emit tcpLost(m_session);
}

void LinkEngine::disconnectTcp()
{
    m_connecting = false;
    m_connectDeadline->stop();
    m_live->clear();
    stopRowPump();
    resetTcp();
}

void LinkEngine::shutdown()
{
    if (!m_serial)
        return;
    m_live->clear();
    stopRowPump();
    m_connectDeadline->stop();
    m_connecting = false;
    if (m_serial->isOpen())
        m_serial->close();
    m_tcp->disconnect(this);
    m_tcp->abort();
    m_tcpUp = false;
}

void LinkEngine::readAvailable()
{
    QByteArray bytes;
    if (m_serial->isOpen())
        bytes = m_serial->readAll();
    else if (m_tcp->bytesAvailable() > 0)
        bytes = m_tcp->readAll();
    if (bytes.isEmpty())
        return;
    const QString text = m_decoder.decode(bytes);
    // The next row first: the board waits for it, the window does not.
    if (!m_pumpRows.empty() && !text.isEmpty() && text.back() == Protocol::kNextPiece) {
        pumpRow();
        if (!m_pumpRows.empty()) {
            holdReceived(text, bytes.size());
            return;
        }
    }
    releaseHeld(); // what came before goes first
    ThreadHandoff::release(this);
    emit received(m_session, text, bytes.size());
}

void LinkEngine::holdReceived(const QString &text, qint64 bytes)
{
    m_heldText += text;
    m_heldBytes += bytes;
    if (!m_heldTimer->isActive())
        m_heldTimer->start(kHeldRequests);
}

void LinkEngine::releaseHeld()
{
    if (m_heldTimer)
        m_heldTimer->stop();
    if (m_pumped > m_pumpReported && !m_pumpRows.empty())
        tellPumped(m_pumped, int(m_pumpRows.size()));
    if (m_heldSent > 0) {
        ThreadHandoff::release(this);
        emit bytesSent(std::exchange(m_heldSent, 0));
    }
    if (m_heldBytes == 0)
        return;
    ThreadHandoff::release(this);
    emit received(m_session, std::exchange(m_heldText, {}), std::exchange(m_heldBytes, 0));
}

void LinkEngine::startRowPump(quint64 pump, const QStringList &rows)
{
    stopRowPump();
    m_pump = pump;
    if (m_pumpSent && m_pumpTold) {
        m_pumpSent->store(0);
        m_pumpTold->store(false); // a report of an earlier run still on its way is stale
    }
    // Gated and encoded now, in order, as they would be one by one (a file's rows do not
    // depend on the time they go out): answering an "A" is then a single write.
    const bool serial = m_serial && m_serial->isOpen();
    m_pumpRows.reserve(std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto context = i == 0 ? MotionGate::Context::FileFirst : MotionGate::Context::FileRow;
        QString text = m_gate.pass(rows.at(i), context).text;
        QByteArray bytes = serial ? TextCodec::encodeSerial(text) : TextCodec::encodeTcp(text);
        m_pumpRows.push_back({std::move(text), std::move(bytes)});
    }
}

void LinkEngine::stopRowPump()
{
    releaseHeld(); // before any news of why it stopped
    m_pumpRows.clear();
    m_pumped = 0;
    m_pumpReported = 0;
}

void LinkEngine::pumpRow()
{
    const int row = m_pumped++;
    const int total = int(m_pumpRows.size());
    const PumpRow &next = m_pumpRows[std::size_t(row)];
    ThreadHandoff::release(this);
    if (m_echoSent)
        emit sent(next.text);
    if (isOpen())
        write(next.bytes);
    if (m_pumpSent)
        m_pumpSent->store(row + 1);
    // The first and the last row are told at once, the rows between with the held
    // requests, a few milliseconds apart.
    if (row == 0 || row + 1 == total)
        tellPumped(row + 1, total);
    else if (!m_heldTimer->isActive())
        m_heldTimer->start(kHeldRequests);
    if (m_pumped >= total)
        stopRowPump();
}

void LinkEngine::tellPumped(int sent, int total)
{
    m_pumpReported = sent;
    // One report waits for the window at a time; it reads the newest count when it comes.
    ThreadHandoff::release(this);
    if (sent == total || !m_pumpTold || !m_pumpTold->exchange(true))
        emit rowsPumped(m_pump, sent, total);
}

bool LinkEngine::send(const QString &original)
{
    return sendGated(m_gate.pass(original, MotionGate::Context::Live, m_clock.elapsed()).text);
}

bool LinkEngine::sendFileRow(const QString &original, bool first)
{
    const auto context = first ? MotionGate::Context::FileFirst : MotionGate::Context::FileRow;
    return sendGated(m_gate.pass(original, context).text);
}

bool LinkEngine::sendGated(const QString &text)
{
    ThreadHandoff::release(this);
    if (m_echoSent)
        emit sent(text);
    if (!isOpen())
        return false;
    return write(m_serial->isOpen() ? TextCodec::encodeSerial(text) : TextCodec::encodeTcp(text));
}

QString LinkEngine::sendRow(const QString &line)
{
    const QString gated = m_gate.pass(line, MotionGate::Context::Live, m_clock.elapsed()).text;
    sendGated(Protocol::endLine(gated));
    return gated;
}

bool LinkEngine::sendBytes(const QByteArray &bytes)
{
    return isOpen() && write(bytes);
}

bool LinkEngine::write(const QByteArray &bytes)
{
    // Each write is handed to the system at once (flush never blocks) instead of at
    // the next turn of the event loop: a download answers the board's every "A".
    if (m_serial->isOpen()) {
        m_serial->write(bytes);
        m_serial->flush();
        return true;
    }
    m_tcp->write(bytes);
    m_tcp->flush();
    return true;
}

void LinkEngine::liveMove(int channel, int pulse, std::chrono::steady_clock::time_point changed)
{
    ++m_liveTaken;
    if (isOpen())
        m_live->move(channel, pulse, changed);
    else
        m_live->clear();
}

void LinkEngine::livePose(const QList<std::pair<int, int>> &pulses, std::chrono::steady_clock::time_point changed)
{
    ++m_liveTaken;
    if (isOpen())
        m_live->pose(pulses, changed);
    else
        m_live->clear();
}

void LinkEngine::dropLiveMove()
{
    m_live->clear();
}

bool LinkEngine::stopAll()
{
    m_live->clear();
    return send(Protocol::stopAll());
}

void LinkEngine::setSetups(const MotionGate::Setups &setups, int softStart)
{
    m_gate.setSetups(setups);
    m_gate.setSoftStart(softStart);
}

void LinkEngine::positionsKnown(const QList<std::pair<int, int>> &pulses)
{
    for (const auto &[channel, pulse] : pulses)
        m_gate.positionKnown(channel, pulse, m_clock.elapsed());
}

microseconds LinkEngine::backlog() const
{
    // TCP is not the bottleneck: the socket takes a move at once.
    if (!m_serial || !m_serial->isOpen() || m_baud <= 0)
        return microseconds(0);
    qint64 waiting = m_serial->bytesToWrite();
#ifdef Q_OS_LINUX
    int queued = 0;
    if (::ioctl(int(m_serial->handle()), TIOCOUTQ, &queued) == 0 && queued > 0)
        waiting += queued;
#endif
    // Ten bits a byte: start, eight data bits, stop.
    return microseconds(waiting * 10 * 1'000'000 / m_baud);
}
