#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Paces the panel's live moves: a move leaves at most once per 10 ms tick, for the
// channel changed last, with its newest value. When the wire still holds earlier bytes
// (a slow serial rate), the move waits until the wire has room and then goes with the
// value it has by then, so a drag never queues stale positions behind each other.
class LiveThrottle final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveThrottle)

public:
    static constexpr std::chrono::milliseconds kTick{10};

    struct Wire
    {
        // How long until the bytes not yet on the wire have left; zero when none wait.
        std::function<std::chrono::microseconds()> backlog;
        // Writes one live move.
        std::function<void(int channel, int pulse)> send;
        // Every move taken so far has gone out or been dropped.
        std::function<void()> settled;
    };

    explicit LiveThrottle(Wire wire, QObject *parent = nullptr);

    // A channel's slider took this value.
    void move(int channel, int pulse);
    // Forgets the move not yet sent (the link closed or changed).
    void clear();
    bool isArmed() const { return m_timer.isActive(); }

private:
    void tick();
    void settle();

    Wire m_wire;
    int m_channel = 0;
    int m_pulse = 0;
    QTimer m_timer;
};
