#include "linkmanager.h"

#include "textcodec.h"

using namespace std::chrono_literals;

LinkManager::LinkManager(QObject *parent)
    : QObject(parent)
    , m_decoder(TextCodec::streamDecoder())
{
    connect(&m_serial, &QSerialPort::errorOccurred, this, &LinkManager::onSerialError);
    connect(&m_serial, &QSerialPort::readyRead, this, [this] {
        emit bytesReceived(m_serial.bytesAvailable());
        emit dataArrived();
    });
    connect(&m_serial, &QSerialPort::bytesWritten, this, &LinkManager::bytesSent);

    m_connectDeadline.setSingleShot(true);
    m_connectDeadline.setInterval(kTcpConnectDeadline);
    connect(&m_connectDeadline, &QTimer::timeout, this, &LinkManager::onConnectDeadline);
    resetTcp();
}

LinkManager::~LinkManager()
{
    if (m_tcp)
        m_tcp->disconnect(this);
}

LinkManager::OpenResult LinkManager::openSerial(const QString &portName, qint32 baud)
{
    OpenResult result;
    if (m_serial.isOpen())
        m_serial.close();
    m_serial.setPortName(portName);
    m_serial.setDataBits(QSerialPort::Data8);
    m_serial.setParity(QSerialPort::NoParity);
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_serial.open(QIODevice::ReadWrite)) {
        switch (m_serial.error()) {
        case QSerialPort::PermissionError:
            result.error = OpenError::Permission;
            break;
        case QSerialPort::DeviceNotFoundError:
            result.error = OpenError::NotFound;
            break;
        case QSerialPort::OpenError:
            result.error = OpenError::Busy;
            break;
        default:
            result.error = OpenError::Other;
            break;
        }
        result.detail = m_serial.errorString();
        m_serial.clearError();
        return result;
    }
    if (!m_serial.setBaudRate(baud)) {
        result.error = OpenError::Other;
        result.detail = m_serial.errorString();
        m_serial.close();
        m_serial.clearError();
        return result;
    }
    // Adapters that wire DTR or RTS to the board's reset must see them low; a
    // pseudo-terminal has neither line, which is fine.
    m_serial.setDataTerminalReady(false);
    m_serial.setRequestToSend(false);
    m_serial.clearError();
    m_serial.clear();
    m_decoder.resetState();
    emit serialStateChanged(true);
    return result;
}

void LinkManager::closeSerial()
{
    if (!m_serial.isOpen())
        return;
    m_serial.close();
    emit serialStateChanged(false);
}

bool LinkManager::serialOpen() const
{
    return m_serial.isOpen();
}

QString LinkManager::serialPortName() const
{
    return m_serial.portName();
}

void LinkManager::onSerialError(QSerialPort::SerialPortError error)
{
    // Errors that mean the device is gone close the link (a failing read would
    // otherwise fire again and again); a failed single write is dropped.
    if (error != QSerialPort::ResourceError && error != QSerialPort::PermissionError
        && error != QSerialPort::DeviceNotFoundError && error != QSerialPort::ReadError)
        return;
    if (!m_serial.isOpen())
        return;
    const QString name = m_serial.portName();
    m_serial.close();
    m_serial.clearError();
    emit serialStateChanged(false);
    emit serialLost(name);
}

void LinkManager::resetTcp()
{
    if (m_tcp) {
        m_tcp->disconnect(this);
        m_tcp->abort();
        m_tcp->deleteLater();
    }
    m_tcp = new QTcpSocket(this);
    m_tcpUp = false;
    connect(m_tcp, &QTcpSocket::connected, this, &LinkManager::onTcpConnected);
    connect(m_tcp, &QTcpSocket::disconnected, this, &LinkManager::onTcpDisconnected);
    connect(m_tcp, &QTcpSocket::errorOccurred, this, &LinkManager::onTcpError);
    connect(m_tcp, &QTcpSocket::readyRead, this, &LinkManager::dataArrived);
}

void LinkManager::connectTcp(const QString &host, quint16 port)
{
    if (m_connecting || m_tcpUp)
        return;
    // A socket the peer closed may still hold its last bytes until now; start afresh.
    if (m_tcp->state() != QAbstractSocket::UnconnectedState || m_tcp->bytesAvailable() > 0)
        resetTcp();
    m_connecting = true;
    m_decoder.resetState();
    m_connectDeadline.start();
    m_tcp->connectToHost(host, port);
}

void LinkManager::onTcpConnected()
{
    if (m_connecting)
        finishConnect(true);
}

void LinkManager::onTcpError(QAbstractSocket::SocketError)
{
    if (m_connecting)
        finishConnect(false);
    // Errors on an established connection end in disconnected(), handled there.
}

void LinkManager::onConnectDeadline()
{
    if (m_connecting)
        finishConnect(false);
}

void LinkManager::finishConnect(bool connected)
{
    m_connecting = false;
    m_connectDeadline.stop();
    if (connected) {
        m_tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_tcpUp = true;
    } else {
        resetTcp(); // a fresh client, so no half-open attempt lingers
    }
    emit tcpConnectFinished(connected);
}

void LinkManager::onTcpDisconnected()
{
    if (!m_tcpUp)
        return;
    m_tcpUp = false;
    emit tcpLost();
}

void LinkManager::disconnectTcp()
{
    const bool wasUp = m_tcpUp;
    m_connecting = false;
    m_connectDeadline.stop();
    resetTcp();
    if (wasUp)
        emit tcpClosed();
}

bool LinkManager::tcpConnected() const
{
    return m_tcpUp && m_tcp->state() == QAbstractSocket::ConnectedState;
}

bool LinkManager::tcpConnecting() const
{
    return m_connecting;
}

bool LinkManager::send(const QString &text)
{
    if (m_serial.isOpen())
        return sendBytes(TextCodec::encodeSerial(text));
    return sendBytes(TextCodec::encodeTcp(text));
}

bool LinkManager::sendBytes(const QByteArray &bytes)
{
    // Each write is handed to the system at once (flush never blocks) instead of at
    // the next turn of the event loop: a download answers the board's every "A".
    if (m_serial.isOpen()) {
        m_serial.write(bytes);
        m_serial.flush();
        return true;
    }
    if (tcpConnected()) {
        m_tcp->write(bytes);
        m_tcp->flush();
        return true;
    }
    return false;
}

QString LinkManager::takeReceived()
{
    QByteArray bytes;
    if (m_serial.isOpen())
        bytes = m_serial.readAll();
    else if (m_tcp->bytesAvailable() > 0) // also the last bytes of a connection the board closed
        bytes = m_tcp->readAll();
    return bytes.isEmpty() ? QString() : m_decoder.decode(bytes);
}
