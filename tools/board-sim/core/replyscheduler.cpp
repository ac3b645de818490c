/*
 * Queues replies and floods as items with a due time and writes them from one single-shot timer,
 * front first. sendReply() and sendFlood() append and call arm(), which aims the timer at the
 * front item; pump() writes what is due, arms again and emits idle() when the queue has run empty.
 * With no latency or chunking and nothing queued, sendReply() writes at once, without the timer or
 * idle().
 */
#include "replyscheduler.h"

#include "replychunker.h"

using namespace std::chrono_literals;

ReplyScheduler::ReplyScheduler(const FaultOptions &faults, Writer writer, QObject *parent)
    : QObject(parent)
    , m_faults(faults)
    , m_writer(std::move(writer))
    , m_junk(faults.seed)
{
    // Due times are read from this clock, so it has to run before the first item is queued.
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplyScheduler::pump);
}

void ReplyScheduler::sendReply(const QByteArray &reply)
{
    if (m_faults.silence || reply.isEmpty())
        return;
    QByteArray bytes = reply;
    if (m_faults.cutReply) {
        // The first reply goes out halved, 7 bytes as 3 and a single byte as 1; later ones are
        // dropped until setFaults() resets m_cutDone.
        if (m_cutDone)
            return;
        m_cutDone = true;
        bytes.truncate(qMax<qsizetype>(1, bytes.size() / 2));
    }
    if (m_faults.garbage)
        bytes.prepend(m_junk.garbageBurst());

    const qint64 due = now() + m_faults.latency.count();
    // The fast path keeps an undisturbed board as immediate as a real one.
    if (m_queue.empty() && m_faults.latency == 0ms && m_faults.chunkSize <= 0) {
        m_writer(bytes);
        return;
    }
    for (const QByteArray &piece : ReplyChunker::split(bytes, m_faults.chunkSize))
        m_queue.push_back({due, piece, 0, qMax(0, m_faults.chunkSize)});
    arm();
}

void ReplyScheduler::sendFlood(qint64 bytes)
{
    if (bytes <= 0)
        return;
    m_queue.push_back({now(), {}, bytes, qMax(0, m_faults.chunkSize)});
    arm();
}

void ReplyScheduler::clear()
{
    m_queue.clear();
    m_timer.stop();
}

void ReplyScheduler::setFaults(const FaultOptions &faults)
{
    m_faults = faults;
    m_cutDone = false;
}

void ReplyScheduler::pump()
{
    while (!m_queue.empty() && m_queue.front().dueMs <= now()) {
        Item &item = m_queue.front();
        const bool paced = item.piece > 0;
        if (item.floodLeft > 0) {
            const qint64 size = qMin<qint64>(item.floodLeft, paced ? item.piece : kFloodPiece);
            item.floodLeft -= size;
            const QByteArray piece = m_junk.floodBytes(size, item.floodLeft == 0);
            if (item.floodLeft == 0)
                m_queue.pop_front();
            m_writer(piece);
            // One flood piece per turn of the event loop, 1 ms apart.
            if (!m_queue.empty())
                m_queue.front().dueMs = qMax(m_queue.front().dueMs, now() + 1);
            break;
        }
        // The item leaves the queue before the writer runs, so a writer that calls clear() or
        // sendReply() cannot pull it away.
        const QByteArray bytes = std::move(item.bytes);
        m_queue.pop_front();
        m_writer(bytes);
        if (paced) {
            if (!m_queue.empty())
                m_queue.front().dueMs = qMax(m_queue.front().dueMs, now() + 1);
            break;
        }
    }
    arm();
    if (m_queue.empty())
        emit idle();
}

void ReplyScheduler::arm()
{
    if (m_queue.empty()) {
        m_timer.stop();
        return;
    }
    // The front item alone sets the wait, so one queued behind it keeps its place even when due
    // earlier; an overdue front gives 0.
    const qint64 wait = qMax<qint64>(0, m_queue.front().dueMs - now());
    m_timer.start(std::chrono::milliseconds(wait));
}
