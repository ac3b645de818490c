#pragma once

#include <QObject>
#include <QTimer>

#include <QList>

#include <array>
#include <chrono>
#include <functional>

// Paces the panel's live moves: a move leaves 10 ms after the change that armed it
// (counted from the window's moment of the change, so a late hand-over to the link's
// thread does not add to it), at most once per 10 ms tick, for the channel changed last, with its newest value, together with the channels of a pose
// taken since the last tick (a pose shown from the timeline goes out as one move). When the wire still holds earlier bytes
// (a slow serial rate), the move waits until the wire has room and then goes with the
// value it has by then, so a drag never queues stale positions behind each other.
class LiveThrottle final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveThrottle)

public:
    static constexpr std::chrono::milliseconds kTick{10};
    using Clock = std::chrono::steady_clock;

    struct Wire
    {
        // How long until the bytes not yet on the wire have left; zero when none wait.
        std::function<std::chrono::microseconds()> backlog;
        // Writes one live move of these channels and pulses, in channel order.
        std::function<void(const QList<std::pair<int, int>> &pulses)> send;
        // Every move taken so far has gone out or been dropped.
        std::function<void()> settled;
    };

    explicit LiveThrottle(Wire wire, QObject *parent = nullptr);

    // A channel's slider took this value at the moment changed.
    void move(int channel, int pulse, Clock::time_point changed = Clock::now());
    // Several channels took these values at once.
    void pose(const QList<std::pair<int, int>> &pulses, Clock::time_point changed = Clock::now());
    // Forgets the move not yet sent (the link closed or changed).
    void clear();
    bool isArmed() const { return m_timer.isActive(); }

private:
    // Starts the tick for a change made at that moment, unless it runs already.
    void arm(Clock::time_point changed);
    void tick();
    void settle();

    Wire m_wire;
    int m_channel = 0;
    int m_pulse = 0;
    std::array<int, 33> m_pose{}; // channel 1..32 → pulse of a pending pose; 0: none
    bool m_posePending = false;
    QTimer m_timer;
    Clock::time_point m_lastSent; // two moves never leave closer than a tick
};
