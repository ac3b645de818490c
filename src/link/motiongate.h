#pragma once

#include "link/pulselimits.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// What the user allows one channel: where its pulse may go, the offset that makes one
// robot's horn sit like another's, and how fast it may move.
struct ChannelSetup
{
    static constexpr int kTrimMost = 300;      // microseconds either way
    static constexpr int kSpeedMost = 100'000; // microseconds per second

    PulseLimits::Range limits;
    int trim = 0;  // microseconds added to every pulse sent for the channel
    int speed = 0; // the most microseconds per second it may move; 0: no limit
    QString name;  // a label shown on the panel, e.g. "L knee"; empty: none

    bool operator==(const ChannelSetup &) const = default;
    // Trim and speed kept inside what the setup dialog offers.
    ChannelSetup held() const;
};

// The one gate every servo command passes on its way to the board. Per channel it adds
// the trim, holds the pulse inside the limits and then gives the line the time its
// slowest channel needs under its speed limit. A channel nobody set up passes
// untouched; the only change a default setup makes is the soft start: until a channel
// has been commanded or read back since the link opened or the board restarted, its
// first live move goes no faster than a full 500..2500 travel in the soft-start time,
// over the longest way it could have to go inside its limits.
//
// Live moves are timed against the clock handed in (milliseconds, any origin), so the
// distance counts from where the board has the servo by now. Rows of a file stored on
// the board are not live: its first row goes as it stands and a speed limit only acts
// between its own rows.
class MotionGate
{
public:
    static constexpr int kChannels = PulseLimits::kChannels;
    static constexpr int kTravel = PulseLimits::kHighest - PulseLimits::kLowest;
    // Milliseconds for a full 500..2500 travel on the first move; 0 turns soft start off.
    static constexpr int kSoftStartDefault = 3000;
    static constexpr int kSoftStartMost = 60'000;

    enum class Context
    {
        Live,      // a live move, a clicked row, playback, a typed command, the tool
        FileFirst, // the first row of a file that the board stores
        FileRow,   // any later row of that file
    };
    struct Outcome
    {
        QString text;
        bool trimmed = false; // a pulse carries a channel's trim
        bool held = false;    // a pulse was held inside a channel's limits
        bool slowed = false;  // the line got a longer time for a speed limit or soft start
        bool changed() const { return trimmed || held || slowed; }
    };
    using Setups = std::array<ChannelSetup, kChannels + 1>;
    using SetupListener = std::function<void(int channel)>;

    MotionGate();

    // The limits part of the setups, with the reference source relative groups use.
    PulseLimits &limits() { return m_limits; }
    const PulseLimits &limits() const { return m_limits; }

    ChannelSetup setup(int channel) const;
    // Trim and speed are held inside their ranges; false for a channel outside 1..32.
    bool setSetup(int channel, const ChannelSetup &setup);
    Setups setups() const;
    void setSetups(const Setups &setups);
    // Told the channel whose trim, speed or name changed (limits tell their own listener).
    void setSetupListener(SetupListener listener) { m_setupChanged = std::move(listener); }

    int softStart() const { return m_softStart; }
    void setSoftStart(int fullTravelMs);

    // ---- The state of the open link (the link's thread) ----
    // A link opened, or the board announced a restart: every position is unknown and
    // each channel's first live move is a soft start.
    void restart();
    // The board moved by itself (a stored file runs, all servos stopped): positions are
    // unknown, but no soft start.
    void forgetPositions();
    // The board reported where a channel is (a pulse as on the wire).
    void positionKnown(int channel, int pulse, qint64 nowMs);

    // The text as it leaves for the board, and what the gate changed in it. A text may
    // hold several lines; a file context applies to each.
    Outcome pass(const QString &text, Context context, qint64 nowMs = 0);
    // What the gate does to a list row that follows another when the list goes to the
    // board, without touching the link's state: the list marks rows by it.
    Outcome preview(const QString &line, const QString &previous) const;
    // A whole file as it is stored on the board.
    QStringList passFile(const QStringList &rows) const;
    // Trim and limits only, without touching the link's state.
    QString hold(const QString &text) const;

    // Pulses the board reported (read-back, references) turned back into what the user
    // works with: each group "#" n "P" pulse less the channel's trim.
    QString untrim(const QString &text) const;
    // The channel 1..32 and pulse of every "#" n "P" pulse group of a reply.
    static QList<std::pair<int, int>> reportedPulses(const QString &text);

private:
    struct Track
    {
        bool known = false;
        bool softPending = false;
        int from = 0;  // where the last move started
        int to = 0;    // where it goes
        qint64 startMs = 0;
        qint64 durationMs = 0;
        int at(qint64 nowMs) const;
    };
    using Tracks = std::array<Track, kChannels + 1>;
    struct Target
    {
        int channel;
        int pulse;
    };

    Outcome passLine(const QString &line, Context context, qint64 nowMs, Tracks &tracks) const;
    QString holdLine(const QString &line, QList<Target> *targets, bool *trimmed, bool *held) const;
    qint64 neededMs(const Target &target, Context context, qint64 nowMs, const Tracks &tracks) const;
    bool untouched(int channel) const;

    PulseLimits m_limits;
    std::array<int, kChannels + 1> m_trim{};
    std::array<int, kChannels + 1> m_speed{};
    std::array<QString, kChannels + 1> m_name{};
    int m_softStart = kSoftStartDefault;
    Tracks m_live{};
    Tracks m_file{};
    SetupListener m_setupChanged;
};
