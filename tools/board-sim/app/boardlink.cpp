/*
 * Bytes from the transport are logged and then read by the session, whose signals bring each
 * complete line to onLine and each reply to the scheduler. Counting lines and watching for the
 * exchange fault both happen in onLine, which may reshape later replies, hold back input or ask
 * the transport to end the link. Requests to end it are queued, because onLine runs inside the
 * session's own call.
 */
#include "boardlink.h"

#include "bytelog.h"
#include "identityhandler.h"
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
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, &BoardLink::endStall);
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
    // Logged before the stall check, so held bytes appear in the log when they arrive and endStall
    // need not log them again.
    m_byteLog.append(bytes);
    if (m_stall.isActive()) {
        m_held.append(bytes);
        return;
    }
    m_session.receive(bytes);
}

void BoardLink::endStall()
{
    // Empties m_held before the session reads, so a stall that begins during this call collects
    // into a fresh buffer.
    const QByteArray held = std::exchange(m_held, {});
    m_session.receive(held);
}

void BoardLink::startExchangeFault()
{
    // Changes go into a copy; m_faults keeps the configured settings, which onLine puts back when
    // the fault ends.
    FaultOptions shaped = m_faults;
    switch (m_session.board().exchangeFault().kind()) {
    case ExchangeFault::Kind::None:
        return;
    case ExchangeFault::Kind::Silence:
        shaped.silence = true;
        break;
    case ExchangeFault::Kind::Cut:
        shaped.cutReply = true;
        break;
    case ExchangeFault::Kind::Garbage:
        shaped.garbage = true;
        break;
    case ExchangeFault::Kind::Bytes:
        shaped.chunkSize = 1;
        break;
    case ExchangeFault::Kind::Slow:
        // Added to the configured latency: 20 with a fault time of 500 makes 520.
        shaped.latency += m_faults.faultTime;
        break;
    case ExchangeFault::Kind::Stall:
        // The line was read just before the board froze: its answer comes when it wakes.
        shaped.latency += m_faults.faultTime;
        m_stall.start(m_faults.faultTime);
        break;
    case ExchangeFault::Kind::Drop:
        m_session.close();
        // Replies still waiting are discarded, unlike the drop-after path, which lets them go out
        // first.
        m_scheduler.clear();
        QMetaObject::invokeMethod(this, &BoardLink::resetRequested, Qt::QueuedConnection);
        return;
    case ExchangeFault::Kind::Restart: {
        m_session.restart();
        m_scheduler.clear();
        // The configured faults are back in place before the identity is queued, and the return
        // skips the setFaults call at the end.
        m_scheduler.setFaults(m_faults);
        // A board coming back from a brown-out announces itself with its identity.
        const SimBoard &board = m_session.board();
        m_scheduler.sendReply(IdentityHandler::replyFor(board.model(), board.firmware()));
        m_timeLog.note("restart");
        return;
    }
    }
    m_scheduler.setFaults(shaped);
}

void BoardLink::onLine(const QByteArray &line)
{
    m_timeLog.lineReceived(line);
    // Lines are counted only when a limit is set. With dropAfter 3 the third line starts the drop,
    // and m_dropping keeps a later line from starting it again.
    if (m_faults.dropAfter > 0 && ++m_lines >= m_faults.dropAfter && !m_dropping) {
        m_dropping = true;
        m_session.close(); // this line is still answered, nothing after it
        // Leave the session's call stack before the transport tears the link down.
        QMetaObject::invokeMethod(this, &BoardLink::dropWhenIdle, Qt::QueuedConnection);
    }
    switch (m_session.board().exchangeFault().onLine(line)) {
    case ExchangeFault::Change::None:
        break;
    case ExchangeFault::Change::Started:
        startExchangeFault();
        break;
    case ExchangeFault::Change::Ended:
        m_scheduler.setFaults(m_faults);
        break;
    }
}

void BoardLink::dropWhenIdle()
{
    // With nothing left to send the request goes out now; otherwise it waits for the scheduler's
    // next idle signal, and the single-shot connection passes on just one.
    if (m_scheduler.isIdle()) {
        emit dropRequested();
        return;
    }
    connect(&m_scheduler, &ReplyScheduler::idle, this, &BoardLink::dropRequested,
            Qt::SingleShotConnection);
}
