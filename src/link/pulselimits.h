#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>

// Per-channel safety limits on the pulse the board is told to move a servo to, and the
// reference positions relative groups count from. MotionGate holds every outgoing text
// inside them; a channel left at 500..2500 is not limited at all.
class PulseLimits
{
public:
    static constexpr int kChannels = 32;
    static constexpr int kLowest = 500;   // microseconds
    static constexpr int kHighest = 2500; // microseconds

    struct Range
    {
        int minimum = kLowest;
        int maximum = kHighest;
        bool operator==(const Range &) const = default;
    };

    // The reference position (microseconds) of a channel 1..32; relative groups
    // ("#1P+20") move the servo to reference + offset.
    using ReferenceSource = std::function<int(int channel)>;
    // Told the channel whose range has just changed, whoever changed it.
    using ChangeListener = std::function<void(int channel)>;

    Range range(int channel) const;
    // Held within 500..2500 and put in order; false (and no change) for a channel
    // outside 1..32.
    bool setRange(int channel, Range range);
    bool isDefault(int channel) const { return range(channel) == Range{}; }

    void setReferenceSource(ReferenceSource source) { m_reference = std::move(source); }
    const ReferenceSource &referenceSource() const { return m_reference; }
    // What shows the limits (the servo panel) follows every change at once.
    void setChangeListener(ChangeListener listener) { m_changed = std::move(listener); }

    // A range as the user types and config.ini keeps it: "min-max", blanks allowed.
    static std::optional<Range> parseRange(const QString &text);
    static QString rangeText(Range range);

private:
    std::array<Range, kChannels + 1> m_ranges{};
    ReferenceSource m_reference;
    ChangeListener m_changed;
};
