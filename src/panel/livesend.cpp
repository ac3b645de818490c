/*
 * Takes slider changes along two paths. Single channels and poses are emitted at once with the
 * pulses read at that moment; a master-slider move sets the channels, holds donotsend through
 * m_frameHold and leaves the sending to TimerMessage, which builds one frame from the shown
 * channels.
 */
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
    if (!donotsend.isSet() && m_channels.pulse)
        emit moveRequested(channel, m_channels.pulse(channel));
}

void LiveSend::PoseChang(const QList<int> &channels)
{
    // Checked once for the whole pose: while donotsend is set the pose is dropped, not kept for
    // later.
    if (donotsend.isSet() || !m_channels.pulse)
        return;
    QList<std::pair<int, int>> pulses;
    for (int channel : channels) {
        if (channel >= 1 && channel <= Protocol::kChannels)
            pulses.append({channel, m_channels.pulse(channel)});
    }
    if (!pulses.isEmpty())
        emit poseRequested(pulses);
}

void LiveSend::TrackBar1Tracking(int value)
{
    // One hold spans the whole movement. It must exist before setAllPulses runs, or the channel
    // changes that causes would go out as single moves.
    if (!m_frameHold)
        m_frameHold.emplace(donotsend);
    if (m_channels.setAllPulses)
        m_channels.setAllPulses(value);
    // The frame follows 200 ms after the first movement, then every 200 ms while
    // the slider keeps moving.
    if (!TimerMessage.isActive())
        TimerMessage.start();
}

void LiveSend::dropFrame()
{
    // Stopping the timer alone would leave the hold in place and keep single moves silent.
    TimerMessage.stop();
    m_frameHold.reset();
}

void LiveSend::TimerMessageTimer()
{
    QString groups;
    const QList<Channel> shown = m_channels.shownPulses ? m_channels.shownPulses() : QList<Channel>();
    for (const Channel &c : shown)
        groups += Protocol::servoGroup(c.number, c.pulse);
    // Released after the pulses are read but before the signal, so receivers no longer meet this
    // hold.
    m_frameHold.reset();
    emit sendRequested(Protocol::endLine(Protocol::withTime(groups, m_timeText())));
}
