#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QSocketNotifier;

// Plays the command list from the host: one row per step, each step after the wait
// that the row before it asks for. Steps are timed against the monotonic clock and
// each deadline follows from the one before it, so a step that runs a little late
// does not push every later row back. On Linux a timerfd wakes the thread at the
// deadline itself; QTimer, the fallback, only counts whole milliseconds from now.
class HostPlayback final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HostPlayback)

public:
    enum class End
    {
        Finished,  // a single run passed its last row
        ListEmpty, // a cycle found the list emptied under it
        LinkLost,  // no link was open when a row was due
    };

    // What the window does for the engine. Every hook is called on the engine's thread.
    struct Hooks
    {
        std::function<int()> rowCount;
        std::function<QString(int row)> line;
        // True when a link is open; the window reports it when none is.
        std::function<bool()> linkOpen;
        // Selects the row, shows its pose and sends its line.
        std::function<void(int row, const QString &line)> playRow;
        // A played row gave a time: the time box shows it.
        std::function<void(qint64 time)> showTime;
        // Playback stopped by itself (never called for stop()).
        std::function<void(End end)> ended;
    };

    // How a played line paces the next row.
    struct Timing
    {
        std::optional<qint64> time; // the line's time when it is a whole number
        qint64 wait = 0;            // milliseconds until the next row
    };

    static constexpr qint64 kFirstWait = 1;
    static constexpr qint64 kSoundWait = 1000;

    // The time text is what follows the first "T" (the whole line without one). A whole
    // number t there waits t + 5 ms (t + 36 ms when the text is over 30 characters); a
    // sound line waits 1000 ms; anything else keeps the wait before it.
    static Timing timingOf(const QString &line, qint64 previousWait);

    explicit HostPlayback(Hooks hooks, QObject *parent = nullptr);
    ~HostPlayback() override;

    // Starts from the first row, which plays 1 ms later.
    void start(bool cycle);
    // Stops without calling the ended hook.
    void stop();

    // From inside the playRow hook: the row went out changed (a safety rule gave it a
    // longer time); the wait after it follows this text instead of the row's.
    void timeAfter(const QString &sentLine) { m_timingLine = sentLine; }

    bool isActive() const { return m_active; }
    // A timer is set for the next step.
    bool isArmed() const;
    bool Playxh() const { return m_cycle; }
    int playhang() const { return m_row; }
    // The wait after the row last played.
    qint64 interval() const { return m_wait; }

private:
    void TMplayTimer();
    void step();
    void arm();
    void disarm();
    void finish(End end);
    static qint64 nowNs();

    Hooks m_hooks;
    std::optional<QString> m_timingLine;
    QTimer m_timer;
    int m_timerFd = -1;
    QSocketNotifier *m_timerFdNotifier = nullptr;
    qint64 m_deadlineNs = 0; // of the next step, on the monotonic clock
    qint64 m_wait = kFirstWait;
    int m_row = 0; // the next row to play
    bool m_cycle = false;
    bool m_active = false;
    bool m_firstStep = false;
};
