#include "hostplayback.h"

#include "link/protocol.h"

#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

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
    if (line.contains(Protocol::kSoundMarker))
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
#ifdef Q_OS_LINUX
    // steady_clock is CLOCK_MONOTONIC here, so deadlines carry over unchanged.
    m_timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_timerFd >= 0) {
        m_timerFdNotifier = new QSocketNotifier(qintptr(m_timerFd), QSocketNotifier::Read, this);
        connect(m_timerFdNotifier, &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            if (::read(m_timerFd, &expirations, sizeof expirations) == sizeof expirations)
                TMplayTimer();
        });
    }
#endif
}

HostPlayback::~HostPlayback()
{
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        delete m_timerFdNotifier;
        ::close(m_timerFd);
    }
#endif
}

qint64 HostPlayback::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HostPlayback::start(bool cycle)
{
    m_cycle = cycle;
    m_row = 0;
    m_wait = kFirstWait;
    m_active = true;
    m_firstStep = true;
    m_deadlineNs = nowNs() + kFirstWait * kNsPerMs;
    arm();
}

void HostPlayback::stop()
{
    m_active = false;
    m_cycle = false;
    disarm();
}

void HostPlayback::disarm()
{
    m_timer.stop();
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        const itimerspec off{};
        timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &off, nullptr);
    }
#endif
}

bool HostPlayback::isArmed() const
{
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        itimerspec spec{};
        if (timerfd_gettime(m_timerFd, &spec) == 0 && (spec.it_value.tv_sec != 0 || spec.it_value.tv_nsec != 0))
            return true;
    }
#endif
    return m_timer.isActive();
}

void HostPlayback::arm()
{
#ifdef Q_OS_LINUX
    if (m_timerFd >= 0) {
        // Zero would disarm it: a deadline of the clock's origin is long past anyway.
        const qint64 at = std::max<qint64>(m_deadlineNs, 1);
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(at / 1'000'000'000);
        spec.it_value.tv_nsec = long(at % 1'000'000'000);
        if (timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0)
            return;
    }
#endif
    // Nearest millisecond: the timer's own resolution. The error stays within half a
    // millisecond of the deadline and is not carried into the next one.
    const qint64 remainingNs = m_deadlineNs - nowNs();
    const qint64 ms = std::clamp((remainingNs + kNsPerMs / 2) / kNsPerMs, qint64(0), kLongestArmMs);
    m_timer.start(std::chrono::milliseconds(ms));
}

void HostPlayback::TMplayTimer()
{
    if (!m_active)
        return;
    if (m_deadlineNs - nowNs() > kNsPerMs) {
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
        m_timingLine.reset();
        m_hooks.playRow(m_row, line);
        if (!m_active)
            return; // stopped from inside the hook
        const Timing timing = timingOf(m_timingLine.value_or(line), m_wait);
        m_timingLine.reset();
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
    // The run's clock starts when its first row goes out: a late start (the click's own
    // repaint) must not shorten the first wait.
    if (m_firstStep) {
        m_firstStep = false;
        m_deadlineNs = std::max(m_deadlineNs, nowNs());
    }
    m_deadlineNs += m_wait * kNsPerMs;
    // A deadline already past (the thread was busy) plays at once and counts on from
    // now, so a long stall never sends a burst of rows.
    m_deadlineNs = std::max(m_deadlineNs, nowNs());
    arm();
}

void HostPlayback::finish(End end)
{
    stop();
    if (m_hooks.ended)
        m_hooks.ended(end);
}
