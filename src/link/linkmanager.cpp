#include "linkmanager.h"

#include <QThread>

#include <algorithm>

LinkManager::LinkManager(QObject *parent)
    : QObject(parent)
    , m_thread(new QThread(this))
    , m_engine(new LinkEngine)
{
    m_thread->setObjectName(QStringLiteral("korvand-link"));
    m_engine->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    connect(m_engine, &LinkEngine::serialOpenFinished, this, &LinkManager::onSerialOpenFinished);
    connect(m_engine, &LinkEngine::serialLost, this, &LinkManager::onSerialLost);
    connect(m_engine, &LinkEngine::tcpConnectFinished, this, &LinkManager::onTcpConnectFinished);
    connect(m_engine, &LinkEngine::tcpLost, this, &LinkManager::onTcpLost);
    connect(m_engine, &LinkEngine::received, this, &LinkManager::onReceived);
    connect(m_engine, &LinkEngine::bytesSent, this, &LinkManager::bytesSent);
    connect(m_engine, &LinkEngine::sent, this, &LinkManager::sent);
    connect(m_engine, &LinkEngine::rowsPumped, this, [this](quint64 pump, int sent, int total) {
        m_pumpTold.store(false);
        if (pump == m_pump)
            emit rowsPumped(std::max(sent, m_pumpSent.load()), total);
    });
    // The link's thread polls with Qt's own loop rather than GLib's: GLib wakes itself
    // through an eventfd whenever a socket notifier turns off and on again, two more
    // wake-ups for every request the board makes. Qt reads this as each thread starts;
    // the window's thread keeps GLib.
    if (qEnvironmentVariableIsEmpty("QT_NO_THREADED_GLIB"))
        qputenv("QT_NO_THREADED_GLIB", "1");
    // The link's timing must not lose to the window's painting.
    m_thread->start(QThread::TimeCriticalPriority);
    LinkEngine *engine = m_engine;
    std::atomic<int> *pending = &m_livePending;
    std::atomic<int> *pumpSent = &m_pumpSent;
    std::atomic<bool> *pumpTold = &m_pumpTold;
    post([engine, pending, pumpSent, pumpTold] {
        engine->setLivePendingCounter(pending);
        engine->setPumpCounters(pumpSent, pumpTold);
        engine->init();
    });
}

LinkManager::~LinkManager()
{
    // Nothing leaves after the window is gone: the links close first, then the thread
    // ends and takes the engine with it.
    LinkEngine *engine = m_engine;
    post([engine] { engine->shutdown(); });
    m_thread->quit();
    m_thread->wait();
    ThreadHandoff::acquire(m_thread); // the engine's last work, its destructor included
}

bool LinkManager::event(QEvent *event)
{
    ThreadHandoff::acquire(m_engine); // its news, emitted on its thread
    return QObject::event(event);
}

void LinkManager::openSerial(const QString &portName, qint32 baud)
{
    if (m_serialOpen)
        closeSerial();
    const quint64 attempt = ++m_attempt;
    m_serialOpening = true;
    m_serialName = portName;
    m_serialBaud = baud;
    LinkEngine *engine = m_engine;
    post([engine, attempt, portName, baud] { engine->openSerial(attempt, portName, baud); });
}

void LinkManager::onSerialOpenFinished(quint64 attempt, const QString &portName, int error, const QString &detail)
{
    if (attempt != m_attempt || !m_serialOpening) {
        // Closed, or another link chosen, meanwhile: a port this attempt opened goes again.
        if (OpenError(error) == OpenError::None) {
            LinkEngine *engine = m_engine;
            post([engine, attempt] { engine->closeSerial(attempt); });
        }
        return;
    }
    m_serialOpening = false;
    const OpenResult result{OpenError(error), detail};
    if (result.ok()) {
        m_serialOpen = true;
        m_session = attempt;
        m_received.clear();
        emit serialStateChanged(true);
    }
    emit serialOpenFinished(portName, result);
}

void LinkManager::closeSerial()
{
    const bool wasOpen = m_serialOpen;
    if (!wasOpen && !m_serialOpening)
        return;
    ++m_attempt; // an open still on its way is stale now
    m_serialOpening = false;
    m_serialOpen = false;
    if (wasOpen)
        m_session = 0;
    LinkEngine *engine = m_engine;
    post([engine] { engine->closeSerial(); });
    if (wasOpen)
        emit serialStateChanged(false);
}

void LinkManager::onSerialLost(quint64 session, const QString &portName)
{
    if (!m_serialOpen || session != m_session)
        return;
    m_serialOpen = false;
    m_session = 0;
    emit serialStateChanged(false);
    emit serialLost(portName);
}

void LinkManager::connectTcp(const QString &host, quint16 port)
{
    if (m_connecting || m_tcpUp)
        return;
    const quint64 attempt = ++m_attempt;
    m_connecting = true;
    LinkEngine *engine = m_engine;
    post([engine, attempt, host, port] { engine->connectTcp(attempt, host, port); });
}

void LinkManager::onTcpConnectFinished(quint64 attempt, bool connected)
{
    if (attempt != m_attempt || !m_connecting)
        return;
    m_connecting = false;
    m_tcpUp = connected;
    if (connected) {
        m_session = attempt;
        m_received.clear();
    }
    emit tcpConnectFinished(connected);
}

void LinkManager::disconnectTcp()
{
    const bool wasUp = m_tcpUp;
    ++m_attempt;
    m_connecting = false;
    m_tcpUp = false;
    if (wasUp)
        m_session = 0;
    LinkEngine *engine = m_engine;
    post([engine] { engine->disconnectTcp(); });
    if (wasUp)
        emit tcpClosed();
}

void LinkManager::onTcpLost(quint64 session)
{
    if (!m_tcpUp || session != m_session)
        return;
    m_tcpUp = false;
    m_session = 0;
    emit tcpLost();
}

void LinkManager::onReceived(quint64 session, const QString &chunk, qint64 bytes)
{
    // The last words of a board that just closed the connection still count (they come
    // before the news of the loss); a link closed here, or replaced, speaks no more.
    if (session == 0 || session != m_session)
        return;
    m_received += chunk;
    emit bytesReceived(bytes);
    emit dataArrived();
}

bool LinkManager::send(const QString &text)
{
    if (!isOpen())
        return false;
    LinkEngine *engine = m_engine;
    post([engine, text] { engine->send(text); });
    return true;
}

bool LinkManager::sendFileRow(const QString &text, bool first)
{
    if (!isOpen())
        return false;
    LinkEngine *engine = m_engine;
    post([engine, text, first] { engine->sendFileRow(text, first); });
    return true;
}

bool LinkManager::sendBytes(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    LinkEngine *engine = m_engine;
    post([engine, bytes] { engine->sendBytes(bytes); });
    return true;
}

bool LinkManager::liveMove(int channel, int pulse)
{
    if (!isOpen())
        return false;
    ++m_livePending;
    LinkEngine *engine = m_engine;
    const auto changed = std::chrono::steady_clock::now();
    post([engine, channel, pulse, changed] { engine->liveMove(channel, pulse, changed); });
    return true;
}

bool LinkManager::livePose(const QList<std::pair<int, int>> &pulses)
{
    if (!isOpen())
        return false;
    ++m_livePending;
    LinkEngine *engine = m_engine;
    const auto changed = std::chrono::steady_clock::now();
    post([engine, pulses, changed] { engine->livePose(pulses, changed); });
    return true;
}

bool LinkManager::startRowPump(const QStringList &rows)
{
    if (!isOpen())
        return false;
    const quint64 pump = ++m_pump;
    LinkEngine *engine = m_engine;
    post([engine, pump, rows] { engine->startRowPump(pump, rows); });
    return true;
}

void LinkManager::stopRowPump()
{
    ++m_pump;
    LinkEngine *engine = m_engine;
    post([engine] { engine->stopRowPump(); });
}

void LinkManager::dropLiveMove()
{
    if (m_livePending.load() == 0)
        return;
    LinkEngine *engine = m_engine;
    post([engine] { engine->dropLiveMove(); });
}

QString LinkManager::takeReceived()
{
    return std::exchange(m_received, {});
}
