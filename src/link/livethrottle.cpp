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

void LiveThrottle::move(int channel, int pulse)
{
    m_channel = channel;
    m_pulse = pulse;
    // Never restarted while it runs: a drag sends once per tick, not only after it stops.
    if (!m_timer.isActive())
        m_timer.start(kTick);
}

void LiveThrottle::clear()
{
    m_timer.stop();
    m_channel = 0;
    settle();
}

void LiveThrottle::tick()
{
    if (m_channel == 0)
        return;
    const microseconds backlog = m_wire.backlog ? m_wire.backlog() : microseconds(0);
    if (backlog > microseconds(0)) {
        // Come back when the wire has room; the move keeps taking newer values meanwhile.
        m_timer.start(std::max(milliseconds(1), ceil<milliseconds>(backlog)));
        return;
    }
    const int channel = std::exchange(m_channel, 0);
    if (m_wire.send)
        m_wire.send(channel, m_pulse);
    settle();
}

void LiveThrottle::settle()
{
    if (m_wire.settled)
        m_wire.settled();
}
