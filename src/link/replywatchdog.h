#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// A bounded wait for the board's answer to one exchange. It ends with expired() when the
// wait runs out, or at once when the link is lost (the answer can no longer come), so
// that no exchange holds the window for good. A wait that restarts on data suits
// answers of any length: only a board that has fallen silent ends it.
class ReplyWatchdog final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReplyWatchdog)

public:
    enum class Restart
    {
        Never,  // a deadline from arm()
        OnData, // a deadline from the last data received
    };
    enum class Cause
    {
        Silence,
        LinkLost,
    };
    Q_ENUM(Cause)

    explicit ReplyWatchdog(QObject *parent = nullptr);

    // Starts the wait, replacing a running one.
    void arm(std::chrono::milliseconds wait, Restart restart = Restart::Never);
    // The answer came, or the exchange ended otherwise.
    void disarm();
    bool armed() const { return m_timer.isActive(); }

    // Something came from the board.
    void dataArrived();
    // The link closed.
    void linkLost();

signals:
    void expired(ReplyWatchdog::Cause cause);

private:
    void expire(Cause cause);

    QTimer m_timer;
    Restart m_restart = Restart::Never;
};
