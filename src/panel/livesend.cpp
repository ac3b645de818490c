#include "livesend.h"

#include "link/protocol.h"

#include <utility>

using namespace std::chrono_literals;

LiveSend::LiveSend(DonotSend &donotsend, Channels channels, QObject *parent)
    : QObject(parent)
    , donotsend(donotsend)
    , m_channels(std::move(channels))
    , m_timeText([] { return QStringLiteral("1000"); })
{
    // Precise timers: a coarse one may fire up to 5 % late, which a live drag feels.
    delaysend.setSingleShot(true);
    delaysend.setTimerType(Qt::PreciseTimer);
    delaysend.setInterval(10ms);
    connect(&delaysend, &QTimer::timeout, this, &LiveSend::delaysendTimer);

    TimerMessage.setSingleShot(true);
    TimerMessage.setTimerType(Qt::PreciseTimer);
    TimerMessage.setInterval(200ms);
    connect(&TimerMessage, &QTimer::timeout, this, &LiveSend::TimerMessageTimer);
}

void LiveSend::setTimeTextSource(std::function<QString()> source)
{
    if (source)
        m_timeText = std::move(source);
}

void LiveSend::ServoChang(int channel)
{
    servonum = QString::number(channel);
    m_singlePending = true;
    // Never restarted while it runs: a drag sends once per tick instead of only
    // after the user stops.
    if (!donotsend.isSet() && !delaysend.isActive())
        delaysend.start();
}

void LiveSend::PoseChang(const QList<int> &channels)
{
    for (int channel : channels) {
        if (channel >= 1 && channel <= Protocol::kChannels)
            m_pose |= quint64(1) << channel;
    }
    if (m_pose && !donotsend.isSet() && !delaysend.isActive())
        delaysend.start();
}

void LiveSend::delaysendTimer()
{
    const quint64 pose = std::exchange(m_pose, 0);
    const bool single = std::exchange(m_singlePending, false);
    if (donotsend.isSet() || !m_channels.pulse)
        return;
    const int channel = servonum.toInt();
    if (!pose) {
        emit sendRequested(Protocol::liveMove(channel, m_channels.pulse(channel)));
        return;
    }
    QList<std::pair<int, int>> pulses;
    for (int n = 1; n <= Protocol::kChannels; ++n) {
        if ((pose & (quint64(1) << n)) || (single && n == channel))
            pulses.append({n, m_channels.pulse(n)});
    }
    emit sendRequested(Protocol::livePose(pulses));
}

void LiveSend::TrackBar1Tracking(int value)
{
    if (!m_frameHold)
        m_frameHold.emplace(donotsend);
    if (m_channels.setAllPulses)
        m_channels.setAllPulses(value);
    // The frame follows 200 ms after the first movement, then every 200 ms while
    // the slider keeps moving.
    if (!TimerMessage.isActive())
        TimerMessage.start();
}

void LiveSend::TimerMessageTimer()
{
    QString groups;
    const QList<Channel> shown = m_channels.shownPulses ? m_channels.shownPulses() : QList<Channel>();
    for (const Channel &c : shown)
        groups += Protocol::servoGroup(c.number, c.pulse);
    m_frameHold.reset();
    emit sendRequested(Protocol::endLine(Protocol::withTime(groups, m_timeText())));
}
