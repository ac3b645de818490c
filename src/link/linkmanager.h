#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

// The board's links: one serial port and one TCP client, at most one open at a time.
// Everything is driven by signals on the caller's thread; nothing here ever blocks.
class LinkManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkManager)

public:
    enum class OpenError
    {
        None,
        Permission,
        NotFound,
        Busy,
        Other,
    };
    struct OpenResult
    {
        OpenError error = OpenError::None;
        QString detail; // the system's own words, for OpenError::Other
        bool ok() const { return error == OpenError::None; }
    };

    static constexpr std::chrono::milliseconds kTcpConnectDeadline{500};

    explicit LinkManager(QObject *parent = nullptr);
    ~LinkManager() override;

    OpenResult openSerial(const QString &portName, qint32 baud);
    void closeSerial();
    bool serialOpen() const;
    QString serialPortName() const;

    // Starts a connect attempt; tcpConnectFinished reports the outcome within the deadline.
    void connectTcp(const QString &host, quint16 port);
    void disconnectTcp();
    bool tcpConnected() const;
    bool tcpConnecting() const;

    bool isOpen() const { return serialOpen() || tcpConnected(); }

    // Writes text on the open link (GBK on serial, 7-bit ASCII on TCP). False when
    // no link is open; a failing serial write is dropped.
    bool send(const QString &text);
    // Writes bytes unchanged on the open link (file blocks) and hands them to the
    // system at once, without blocking; false when none is open.
    bool sendBytes(const QByteArray &bytes);

    // What arrived since the last call, decoded. Multi-byte characters split between
    // two reads come out whole.
    QString takeReceived();

signals:
    void serialStateChanged(bool open);
    void serialLost(const QString &portName); // the device went away or failed
    void tcpConnectFinished(bool connected);
    void tcpLost(); // the peer closed an established connection
    void tcpClosed(); // disconnectTcp() ended an established connection
    void dataArrived();
    void bytesReceived(qint64 count);
    void bytesSent(qint64 count);

private:
    void onSerialError(QSerialPort::SerialPortError error);
    void onTcpConnected();
    void onTcpDisconnected();
    void onTcpError(QAbstractSocket::SocketError error);
    void onConnectDeadline();
    void finishConnect(bool connected);
    void resetTcp();

    QSerialPort m_serial;
    QTcpSocket *m_tcp = nullptr;
    QTimer m_connectDeadline;
    bool m_connecting = false;
    bool m_tcpUp = false;
    QStringDecoder m_decoder;
};
