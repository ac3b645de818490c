#pragma once

#include "link/linkengine.h"
#include "link/threadhandoff.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <utility>

class QThread;

// The board's links as the window's thread sees them: one serial port and one TCP
// client, at most one open at a time. The links themselves live on their own thread
// (LinkEngine), so a busy window never delays a byte; this side posts what to do and
// keeps what the engine last reported. Nothing here blocks, but the destructor, which
// waits for the engine's thread to end.
class LinkManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkManager)

public:
    using OpenError = LinkEngine::OpenError;
    using OpenResult = LinkEngine::OpenResult;
    static constexpr std::chrono::milliseconds kTcpConnectDeadline = LinkEngine::kTcpConnectDeadline;

    explicit LinkManager(QObject *parent = nullptr);
    ~LinkManager() override;

    // Starts opening the port; serialOpenFinished tells how it went, and
    // serialStateChanged(true) follows a success.
    void openSerial(const QString &portName, qint32 baud);
    void closeSerial();
    bool serialOpen() const { return m_serialOpen; }
    bool serialOpening() const { return m_serialOpening; }
    QString serialPortName() const { return m_serialName; }
    // The rate the open serial port runs at; 0 for none.
    qint32 serialBaud() const { return m_serialOpen ? m_serialBaud : 0; }

    // Starts a connect attempt; tcpConnectFinished reports the outcome within the deadline.
    void connectTcp(const QString &host, quint16 port);
    void disconnectTcp();
    bool tcpConnected() const { return m_tcpUp; }
    bool tcpConnecting() const { return m_connecting; }

    bool isOpen() const { return m_serialOpen || m_tcpUp; }

    // Writes text on the open link (GBK on serial, 7-bit ASCII on TCP), held inside the
    // motion gate on the way. False when no link is open.
    bool send(const QString &text);
    // A row of a file the board stores, gated as such (see LinkEngine::sendFileRow).
    bool sendFileRow(const QString &text, bool first);
    // Writes bytes unchanged on the open link (file blocks); false when none is open.
    bool sendBytes(const QByteArray &bytes);
    // A live move of one channel, paced on the engine's thread; false when no link is open.
    bool liveMove(int channel, int pulse);
    // Several channels in one live move, paced like a slider.
    bool livePose(const QList<std::pair<int, int>> &pulses);
    // A list download's rows, answered on the engine's thread as the board asks for
    // them (see LinkEngine::startRowPump); rowsPumped() tells how far it got.
    bool startRowPump(const QStringList &rows);
    void stopRowPump();
    // Drops the live move that waits for its tick, if any.
    void dropLiveMove();
    // Live moves have been posted that have neither gone out nor been dropped yet.
    bool liveMovePending() const { return m_livePending.load() > 0; }

    // What arrived since the last call, decoded. Multi-byte characters split between
    // two reads come out whole.
    QString takeReceived();

    // The engine, for work that runs on its thread (host playback): call it only there.
    LinkEngine *engine() const { return m_engine; }
    QThread *engineThread() const { return m_thread; }
    // Runs f on the engine's thread, after everything posted before it.
    template <typename F> void post(F &&f) { ThreadHandoff::post(m_engine, std::forward<F>(f)); }

signals:
    void serialStateChanged(bool open);
    void serialOpenFinished(const QString &portName, const LinkManager::OpenResult &result);
    void serialLost(const QString &portName); // the device went away or failed
    void tcpConnectFinished(bool connected);
    void tcpLost(); // the peer closed an established connection
    void tcpClosed(); // disconnectTcp() ended an established connection
    void dataArrived();
    void bytesReceived(qint64 count);
    void bytesSent(qint64 count);
    // A text as it went to the engine's wire, after the motion gate.
    void sent(const QString &text);
    void rowsPumped(int sent, int total);

protected:
    bool event(QEvent *event) override;

private:
    void onSerialOpenFinished(quint64 attempt, const QString &portName, int error, const QString &detail);
    void onSerialLost(quint64 session, const QString &portName);
    void onTcpConnectFinished(quint64 attempt, bool connected);
    void onTcpLost(quint64 session);
    void onReceived(quint64 session, const QString &chunk, qint64 bytes);

    QThread *m_thread = nullptr;
    LinkEngine *m_engine = nullptr;
    // Every open or connect attempt gets a number; news of an older one is stale.
    quint64 m_attempt = 0;
    quint64 m_session = 0; // the attempt whose link is open
    bool m_serialOpening = false;
    bool m_serialOpen = false;
    QString m_serialName;
    qint32 m_serialBaud = 0;
    bool m_connecting = false;
    bool m_tcpUp = false;
    QString m_received;
    quint64 m_pump = 0; // the row pump running now; news of an older one is stale
    std::atomic<int> m_pumpSent{0};
    std::atomic<bool> m_pumpTold{false};
    std::atomic<int> m_livePending{0};
};
