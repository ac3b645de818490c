#include "hostplayback.h"

#include <algorithm>
#include <limits>

namespace {
constexpr qint64 kNsPerMs = 1'000'000;
// Long waits are slept in pieces, so a QTimer interval never overflows.
constexpr qint64 kLongestArmMs = 3'600'000;

// A whole decimal number: blanks before it, an optional "+", digits only, within the
// range of a 32-bit integer. A minus sign is refused: a negative wait means nothing.
std::optional<qint64> wholeNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] <= u' ')
        ++i;
    if (i < text.size() && text[i] == u'+')
        ++i;
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return value;
}
} // namespace

HostPlayback::Timing HostPlayback::timingOf(const QString &line, qint64 previousWait)
{
    Timing timing{std::nullopt, previousWait};
    const qsizetype t = line.indexOf(u'T');
    const QStringView text = t < 0 ? QStringView(line) : QStringView(line).mid(t + 1);
    if ((timing.time = wholeNumber(text)))
        timing.wait = *timing.time + (text.size() > 30 ? 36 : 5);
    if (line.contains(QLatin1StringView("MP3")))
        timing.wait = kSoundWait;
    return timing;
}

HostPlayback::HostPlayback(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &HostPlayback::TMplayTimer);
}

void HostPlayback::start(bool cycle)
{
    m_cycle = cycle;
    m_row = 0;
    m_wait = kFirstWait;
    m_active = true;
    m_clock.start();
    m_deadlineNs = kFirstWait * kNsPerMs;
    arm();
}

void HostPlayback::stop()
{
    m_active = false;
    m_cycle = false;
    m_timer.stop();
}

void HostPlayback::arm()
{
    // Nearest millisecond: the timer's own resolution. The error stays within half a
    // millisecond of the deadline and is not carried into the next one.
    const qint64 remainingNs = m_deadlineNs - m_clock.nsecsElapsed();
    const qint64 ms = std::clamp((remainingNs + kNsPerMs / 2) / kNsPerMs, qint64(0), kLongestArmMs);
    m_timer.start(std::chrono::milliseconds(ms));
}

void HostPlayback::TMplayTimer()
{
    if (!m_active)
        return;
    if (m_deadlineNs - m_clock.nsecsElapsed() > kNsPerMs) {
        arm(); // a long wait slept in pieces
        return;
    }
    step();
}

void HostPlayback::step()
{
    if (!m_hooks.linkOpen()) {
        finish(End::LinkLost);
        return;
    }
    const int count = m_hooks.rowCount();
    if (m_row < count) {
        const QString line = m_hooks.line(m_row);
        m_hooks.playRow(m_row, line);
        if (!m_active)
            return; // stopped from inside the hook
        const Timing timing = timingOf(line, m_wait);
        m_wait = timing.wait;
        if (timing.time && m_hooks.showTime)
            m_hooks.showTime(*timing.time);
    }
    // The list may have been edited while it plays: an index at or past its end ends a
    // single run, and a cycle starts over, as long as there is anything to play.
    ++m_row;
    if (m_row >= count) {
        if (!m_cycle) {
            finish(End::Finished);
            return;
        }
        if (count == 0) {
            finish(End::ListEmpty);
            return;
        }
        m_row = 0;
    }
    m_deadlineNs += m_wait * kNsPerMs;
    // A deadline already past (the thread was busy) plays at once and counts on from
    // now, so a long stall never sends a burst of rows.
    m_deadlineNs = std::max(m_deadlineNs, m_clock.nsecsElapsed());
    arm();
}

void HostPlayback::finish(End end)
{
    stop();
    if (m_hooks.ended)
        m_hooks.ended(end);
}
