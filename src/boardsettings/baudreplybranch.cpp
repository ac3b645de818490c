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
    for (int uart = 1; uart <= 4; ++uart) {
        const QString marker = Protocol::BaudReplyMarker(uart);
        const qsizetype at = text.indexOf(marker);
        if (at < 0)
            continue;
        const qsizetype from = at + marker.size();
        const qsizetype ok = text.indexOf(Protocol::kBaudOk, from);
        if (ok < 0)
            continue;
        const QString rate = text.mid(from, ok - from);
        text.clear();
        if (m_confirmed)
            m_confirmed(uart, rate);
    }
    return Flow::Continue;
}
