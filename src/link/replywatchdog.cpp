/*
 * Turns a single-shot timer into one expired() signal per wait, fired either by the timeout or by
 * the link closing while the wait runs.
 */
#include "replywatchdog.h"

ReplyWatchdog::ReplyWatchdog(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { expire(Cause::Silence); });
}

void ReplyWatchdog::arm(std::chrono::milliseconds wait, Restart restart)
{
    m_restart = restart;
    m_timer.start(wait);
}

void ReplyWatchdog::disarm()
{
    m_timer.stop();
}

void ReplyWatchdog::dataArrived()
{
    // start() without an argument reuses the interval from arm(); a stopped timer is left alone.
    if (m_restart == Restart::OnData && m_timer.isActive())
        m_timer.start();
}

void ReplyWatchdog::linkLost()
{
    if (m_timer.isActive())
        expire(Cause::LinkLost);
}

void ReplyWatchdog::expire(Cause cause)
{
    // Stopped before the emit, so a slot that calls arm() keeps its new wait.
    m_timer.stop();
    emit expired(cause);
}
