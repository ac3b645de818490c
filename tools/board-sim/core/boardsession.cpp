#include "boardsession.h"

#include "simboard.h"

#include <QTimer>

namespace {
const QByteArray kLineEnd("\r\n");
}

BoardSession::BoardSession(SimBoard &board, QObject *parent)
    : QObject(parent)
    , m_board(board)
{
}

void BoardSession::receive(QByteArrayView bytes)
{
    if (m_closed || bytes.isEmpty())
        return;
    m_pending.append(bytes);
    process();
}

void BoardSession::reply(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        emit replyReady(bytes);
}

void BoardSession::replyAfter(std::chrono::milliseconds delay, const QByteArray &bytes)
{
    QTimer::singleShot(delay, this, [this, bytes, generation = m_generation] {
        if (!m_closed && generation == m_generation)
            reply(bytes);
    });
}

void BoardSession::startStream(std::chrono::milliseconds interval, std::function<QByteArray()> next)
{
    if (m_closed)
        return;
    m_streamNext = std::move(next);
    if (!m_stream) {
        m_stream = new QTimer(this);
        m_stream->setTimerType(Qt::PreciseTimer);
        connect(m_stream, &QTimer::timeout, this, [this] { reply(m_streamNext()); });
    }
    m_stream->start(interval);
}

void BoardSession::stopStream()
{
    if (m_stream)
        m_stream->stop();
}

bool BoardSession::isStreaming() const
{
    return m_stream && m_stream->isActive();
}

void BoardSession::note(const QByteArray &text)
{
    emit noted(text);
}

void BoardSession::beginRaw(RawConsumer consumer)
{
    m_raw = std::move(consumer);
}

void BoardSession::endRaw()
{
    m_raw = nullptr;
}

void BoardSession::beginLines(LineConsumer consumer)
{
    m_lines = std::move(consumer);
}

void BoardSession::endLines()
{
    m_lines = nullptr;
}

void BoardSession::restart()
{
    ++m_generation;
    stopStream();
    m_raw = nullptr;
    m_lines = nullptr;
    m_dropLine = true;
    m_discardingLine = false;
    m_restarted = true;
}

void BoardSession::close()
{
    m_closed = true;
    stopStream();
    m_raw = nullptr;
    m_lines = nullptr;
}

void BoardSession::process()
{
    qsizetype pos = 0;
    while (!m_closed && pos < m_pending.size()) {
        if (m_raw) {
            // Hold a copy: the consumer may end raw mode, which destroys the stored one.
            RawConsumer consumer = m_raw;
            const qsizetype available = m_pending.size() - pos;
            const qsizetype taken =
                qBound<qsizetype>(0, consumer(QByteArrayView(m_pending).sliced(pos)), available);
            pos += taken;
            if (m_raw && taken < available)
                break; // the consumer waits for more data
            continue;
        }

        const qsizetype end = m_pending.indexOf(kLineEnd, pos);
        if (end < 0) {
            if (m_pending.size() - pos > kMaxLineLength) {
                // Keep a trailing CR: its LF may come with the next chunk.
                const bool keepCr = m_pending.endsWith('\r');
                pos = m_pending.size() - (keepCr ? 1 : 0);
                m_discardingLine = true;
            }
            break;
        }
        const QByteArray line = m_pending.sliced(pos, end - pos);
        pos = end + kLineEnd.size();
        if (m_discardingLine) {
            m_discardingLine = false;
            continue;
        }
        handleLine(line);
        if (m_restarted) {
            // Whatever came with the line that met the restart is lost with it.
            m_restarted = false;
            pos = m_pending.size();
        }
    }
    if (m_closed)
        m_pending.clear();
    else
        m_pending.remove(0, pos);
}

void BoardSession::handleLine(const QByteArray &line)
{
    // Taken before the signal: a close() in its slot must not turn a captured row into a
    // command. Held as a copy, as the consumer may end the capture, destroying the stored one.
    const LineConsumer capture = m_lines;
    m_dropLine = false;
    emit lineReceived(line);
    if (m_dropLine) {
        m_dropLine = false;
        return;
    }
    if (capture) {
        capture(line);
        return;
    }
    if (const CommandHandler *handler = m_board.commands().find(line))
        (*handler)(line, *this);
}
