#include "boardsession.h"

#include "simboard.h"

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

void BoardSession::beginRaw(RawConsumer consumer)
{
    m_raw = std::move(consumer);
}

void BoardSession::endRaw()
{
    m_raw = nullptr;
}

void BoardSession::close()
{
    m_closed = true;
    m_raw = nullptr;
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
    }
    if (m_closed)
        m_pending.clear();
    else
        m_pending.remove(0, pos);
}

void BoardSession::handleLine(const QByteArray &line)
{
    emit lineReceived(line);
    if (const CommandHandler *handler = m_board.commands().find(line))
        (*handler)(line, *this);
}
