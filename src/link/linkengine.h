#pragma once

#include "link/motiongate.h"

#include <QObject>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <vector>

class LiveThrottle;

// The open link and everything timed against it, on the link's own thread: the serial
// port or TCP socket, the bytes in and out, the motion gate every outgoing text passes
// (with what it knows of where each servo is), and the live-send throttle. Host playback runs on the same thread and sends
// through send(). The window reaches it only through LinkManager, which posts calls
// here and receives these signals queued; nothing here ever blocks.
class LinkEngine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkEngine)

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
    using References = std::array<int, PulseLimits::kChannels + 1>;

    static constexpr std::chrono::milliseconds kTcpConnectDeadline{500};

    explicit LinkEngine(QObject *parent = nullptr);
    ~LinkEngine() override;

    // What a failed open means, given whether this user may read and write the device.
    static OpenError openError(QSerialPort::SerialPortError error, bool mayOpen);
    // Whether this user has read and write access to the device (a port name alone is
    // looked up in /dev).
    static bool mayOpen(const QString &portName);

    // How the engine's thread is scheduled: real time where the system allows it.
    enum class TimingPriority { Normal, Raised, RealTime };
    TimingPriority timingPriority() const { return m_timingPriority; }

    // ---- On the engine's thread only ----
    // Creates the link objects and raises the thread's priority; the first call after
    // the engine reached its thread.
    void init();
    static TimingPriority raiseTimingPriority();
    bool isOpen() const;
    // Passes the text through the motion gate as a live command, shows it to the debug
    // monitor (sent()) and writes it; false when no link is open.
    bool send(const QString &text);
    // A row of a file the board stores (a list download): gated as a file's row, the
    // first one as it stands.
    bool sendFileRow(const QString &text, bool first);
    // A command-list row (without its line end), sent as send() does; gives the row as
    // it went out, with the time the gate may have lengthened.
    QString sendRow(const QString &line);
    // Bytes unchanged (file blocks); false when no link is open.
    bool sendBytes(const QByteArray &bytes);
    void openSerial(quint64 attempt, const QString &portName, qint32 baud);
    // Closes the port; with an attempt, only when that attempt opened it.
    void closeSerial(quint64 attempt = 0);
    void connectTcp(quint64 attempt, const QString &host, quint16 port);
    void disconnectTcp();
    // A live move, paced by the throttle. The counter, shared with the window's thread,
    // drops by every move the throttle has sent or dropped.
    // changed: the window's moment of the change, which the live-send delay counts from.
    void liveMove(int channel, int pulse, std::chrono::steady_clock::time_point changed);
    void livePose(const QList<std::pair<int, int>> &pulses, std::chrono::steady_clock::time_point changed);
    void setLivePendingCounter(std::atomic<int> *counter) { m_livePending = counter; }
    void dropLiveMove();
    // The emergency stop: the live move waiting for its tick is dropped and the
    // stop-all command goes out behind whatever was written before it.
    bool stopAll();
    void setSetups(const MotionGate::Setups &setups, int softStart);
    // The board announced a restart: positions are unknown and the next moves start soft.
    void boardRestarted() { m_gate.restart(); }
    // The board reported where these channels are (pulses as on the wire).
    void positionsKnown(const QList<std::pair<int, int>> &pulses);
    void setReferences(const References &references) { m_references = references; }
    void setEchoSent(bool on) { m_echoSent = on; }
    // A list download's rows (line ends included), each sent as a file row when a read
    // ends with the board's "A": answered here, so a busy window never slows the
    // transfer. pump numbers the run for rowsPumped(). Link changes end it.
    void startRowPump(quint64 pump, const QStringList &rows);
    void stopRowPump();
    // Shared with the window's thread: the rows sent so far, and whether a report is on
    // its way (the window clears it as it takes one).
    void setPumpCounters(std::atomic<int> *sent, std::atomic<bool> *told)
    {
        m_pumpSent = sent;
        m_pumpTold = told;
    }
    // Closes every link without a word: the program ends.
    void shutdown();

protected:
    bool event(QEvent *event) override;

signals:
    void serialOpenFinished(quint64 attempt, const QString &portName, int error, const QString &detail);
    // session: the attempt that opened the link concerned.
    void serialLost(quint64 session, const QString &portName); // the device went away or failed
    void tcpConnectFinished(quint64 attempt, bool connected);
    void tcpLost(quint64 session); // the peer closed an established connection
    void received(quint64 session, const QString &chunk, qint64 bytes);
    void bytesSent(qint64 count);
    void sent(const QString &text);
    // sent rows of total have gone out; at most one report waits for the window at a
    // time (the last row is always told), and the window reads the newest count.
    void rowsPumped(quint64 pump, int sent, int total);

private:
    void onSerialError(QSerialPort::SerialPortError error);
    void onTcpConnected();
    void onTcpDisconnected();
    void onTcpError(QAbstractSocket::SocketError error);
    void onConnectDeadline();
    void finishConnect(bool connected);
    void resetTcp();
    void readAvailable();
    bool write(const QByteArray &bytes);
    void pumpRow();
    // How long the bytes written but not yet on the wire still need.
    std::chrono::microseconds backlog() const;

    QSerialPort *m_serial = nullptr;
    qint32 m_baud = 0;
    QTcpSocket *m_tcp = nullptr;
    QTimer *m_connectDeadline = nullptr;
    LiveThrottle *m_live = nullptr;
    std::atomic<int> *m_livePending = nullptr;
    int m_liveTaken = 0; // moves taken since the throttle last settled
    quint64 m_connectAttempt = 0;
    quint64 m_session = 0; // the attempt whose link is open
    bool m_connecting = false;
    bool m_tcpUp = false;
    bool m_echoSent = true;
    QStringDecoder m_decoder;
    bool sendGated(const QString &text);

    MotionGate m_gate;
    References m_references{};
    QElapsedTimer m_clock;
    struct PumpRow
    {
        QString text;     // as gated, for the debug monitor
        QByteArray bytes; // as written
    };
    std::vector<PumpRow> m_pumpRows;
    // While rows are pumped, the board's row requests and the rows' progress reach the
    // window in batches (it has nothing to answer), so it does not wake for every row.
    static constexpr std::chrono::milliseconds kHeldRequests{5};
    void holdReceived(const QString &text, qint64 bytes);
    void releaseHeld();
    QString m_heldText;
    qint64 m_heldBytes = 0;
    qint64 m_heldSent = 0; // bytes written on a serial port, not yet told
    QTimer *m_heldTimer = nullptr;
    quint64 m_pump = 0;
    int m_pumped = 0;
    int m_pumpReported = 0; // rows the window was last told of
    void tellPumped(int sent, int total);
    std::atomic<int> *m_pumpSent = nullptr;
    std::atomic<bool> *m_pumpTold = nullptr;
    std::atomic<TimingPriority> m_timingPriority{TimingPriority::Normal};
};
