#include "livethrottle.h"

#include <algorithm>

using namespace std::chrono;

LiveThrottle::LiveThrottle(Wire wire, QObject *parent)
    : QObject(parent)
    , m_wire(std::move(wire))
    , m_timer(this)
{
    // Precise: a coarse timer may fire up to 5 % late, which a live drag feels.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LiveThrottle::tick);
}

void LiveThrottle::move(int channel, int pulse, Clock::time_point changed)
{
    m_channel = channel;
    m_pulse = pulse;
    arm(changed);
}

void LiveThrottle::pose(const QList<std::pair<int, int>> &pulses, Clock::time_point changed)
{
    for (const auto &[channel, pulse] : pulses) {
        if (channel >= 1 && channel < int(m_pose.size())) {
            m_pose[std::size_t(channel)] = pulse;
            m_posePending = true;
        }
    }
    if (m_posePending)
        arm(changed);
}

void LiveThrottle::arm(Clock::time_point changed)
{
    // Never restarted while it runs: a drag sends once per tick, not only after it stops.
    if (m_timer.isActive())
        return;
    const Clock::time_point due = std::max(changed, m_lastSent) + kTick;
    m_timer.start(std::max(milliseconds(0), ceil<milliseconds>(due - Clock::now())));
}

void LiveThrottle::clear()
{
    m_timer.stop();
    m_channel = 0;
    m_pose.fill(0);
    m_posePending = false;
    settle();
}

void LiveThrottle::tick()
{
    if (m_channel == 0 && !m_posePending)
        return;
    const microseconds backlog = m_wire.backlog ? m_wire.backlog() : microseconds(0);
    if (backlog > microseconds(0)) {
        // Come back when the wire has room; the move keeps taking newer values meanwhile.
        m_timer.start(std::max(milliseconds(1), ceil<milliseconds>(backlog)));
        return;
    }
    const int channel = std::exchange(m_channel, 0);
    if (channel != 0)
        m_pose[std::size_t(channel)] = m_pulse;
    QList<std::pair<int, int>> pulses;
    for (int n = 1; n < int(m_pose.size()); ++n) {
        if (m_pose[std::size_t(n)] != 0)
            pulses.append({n, std::exchange(m_pose[std::size_t(n)], 0)});
    }
    m_posePending = false;
    if (m_wire.send && !pulses.isEmpty()) {
        m_lastSent = Clock::now();
        m_wire.send(pulses);
    }
    settle();
}

void LiveThrottle::settle()
{
    if (m_wire.settled)
        m_wire.settled();
}
