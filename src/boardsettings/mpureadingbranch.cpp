/*
 * Cuts pitch, roll and yaw out of one complete reading line and hands them on as text. With the
 * gate shut or the line end still to come, it returns without touching the buffer.
 */
#include "mpureadingbranch.h"

#include "link/protocol.h"

MpuReadingBranch::MpuReadingBranch(Gate dialogOpen, Shown shown)
    : m_dialogOpen(std::move(dialogOpen)), m_shown(std::move(shown))
{
}

QString MpuReadingBranch::between(const QString &line, QLatin1StringView open, QLatin1StringView close)
{
    const qsizetype at = line.indexOf(open);
    if (at < 0)
        return {};
    const qsizetype from = at + open.size();
    // The yaw is last in the line and has no closing mark, so it runs to the end.
    if (close.isEmpty())
        return line.mid(from);
    const qsizetype to = line.indexOf(close, from);
    return to < 0 ? QString() : line.mid(from, to - from);
}

ReplyBranch::Flow MpuReadingBranch::run(ReceiveState &state)
{
    if (!m_dialogOpen || !m_dialogOpen())
        return Flow::Continue;
    QString &text = state.usbrxdata;
    const qsizetype at = text.indexOf(Protocol::kMpuReading);
    if (at < 0)
        return Flow::Continue;
    const qsizetype end = text.indexOf(Protocol::kLineEnd, at);
    if (end < 0)
        return Flow::Continue;
    // Copied out first, because the next step empties the buffer it comes from.
    const QString line = text.mid(at, end - at);
    text.clear();
    if (m_shown)
        m_shown(between(line, Protocol::kMpuPitch, Protocol::kMpuPitchEnd),
                between(line, Protocol::kMpuRoll, Protocol::kMpuRollEnd),
                between(line, Protocol::kMpuYaw, QLatin1StringView()));
    return Flow::Continue;
}
