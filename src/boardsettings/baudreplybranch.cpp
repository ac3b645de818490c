#include "baudreplybranch.h"

#include "link/protocol.h"

BaudReplyBranch::BaudReplyBranch(Gate optionsOpen, Confirmed confirmed)
    : m_optionsOpen(std::move(optionsOpen)), m_confirmed(std::move(confirmed))
{
}

ReplyBranch::Flow BaudReplyBranch::run(ReceiveState &state)
{
    if (!m_optionsOpen || !m_optionsOpen())
        return Flow::Continue;
    QString &text = state.usbrxdata;
    // Two clicks in quick succession are answered in one read: every whole reply is
    // taken, in the order it came, and only its own line goes, so neither it nor a
    // reply of another kind beside it is lost.
    for (;;) {
        int uart = 0;
        qsizetype at = -1;
        for (int k = 1; k <= 4; ++k) {
            const qsizetype found = text.indexOf(Protocol::BaudReplyMarker(k));
            if (found >= 0 && (at < 0 || found < at)) {
                at = found;
                uart = k;
            }
        }
        if (at < 0)
            break;
        const qsizetype from = at + Protocol::BaudReplyMarker(uart).size();
        const qsizetype ok = text.indexOf(Protocol::kBaudOk, from);
        if (ok < 0)
            break; // the rest of it comes with a later read
        const QString rate = text.mid(from, ok - from);
        const qsizetype lineEnd = text.lastIndexOf(Protocol::kLineEnd, at);
        const qsizetype start = lineEnd < 0 ? 0 : lineEnd + Protocol::kLineEnd.size();
        qsizetype end = ok + Protocol::kBaudOk.size();
        if (QStringView(text).sliced(end).startsWith(Protocol::kLineEnd))
            end += Protocol::kLineEnd.size();
        text.remove(start, end - start);
        if (m_confirmed)
            m_confirmed(uart, rate);
    }
    return Flow::Continue;
}
