#include "boardlink.h"

#include "bytelog.h"
#include "keyevents.h"
#include "simboard.h"
#include "timelog.h"

BoardLink::BoardLink(SimBoard &board, const FaultOptions &faults, ByteLog &byteLog,
                     TimeLog &timeLog, ReplyScheduler::Writer writer, QObject *parent)
    : QObject(parent)
    , m_faults(faults)
    , m_byteLog(byteLog)
    , m_timeLog(timeLog)
    , m_session(board)
    , m_scheduler(faults, std::move(writer))
{
    connect(&m_session, &BoardSession::lineReceived, this, &BoardLink::onLine);
    connect(&m_session, &BoardSession::replyReady, &m_scheduler, &ReplyScheduler::sendReply);
    connect(&m_session, &BoardSession::noted, this, [this](const QByteArray &text) { m_timeLog.note(text); });
}

void BoardLink::start()
{
    m_scheduler.sendFlood(m_faults.floodBytes);
    const BoardOptions &options = m_session.board().options();
    if (!options.keyEvents.isEmpty()) // the session owns it
        (new KeyEvents(m_session, options.keyEvents, options.keyInterval, options.keyRepeat))->start();
}

void BoardLink::feed(const QByteArray &bytes)
{
    m_byteLog.append(bytes);
    m_session.receive(bytes);
}

void BoardLink::onLine(const QByteArray &line)
{
    m_timeLog.lineReceived(line);
    if (m_faults.dropAfter > 0 && ++m_lines >= m_faults.dropAfter && !m_dropping) {
        m_dropping = true;
        m_session.close(); // this line is still answered, nothing after it
        // Leave the session's call stack before the transport tears the link down.
        QMetaObject::invokeMethod(this, &BoardLink::dropWhenIdle, Qt::QueuedConnection);
    }
}

void BoardLink::dropWhenIdle()
{
    if (m_scheduler.isIdle()) {
        emit dropRequested();
        return;
    }
    connect(&m_scheduler, &ReplyScheduler::idle, this, &BoardLink::dropRequested,
            Qt::SingleShotConnection);
}
