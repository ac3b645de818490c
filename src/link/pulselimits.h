#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>

// Per-channel safety limits on the pulse the board is told to move a servo to. Every
// command text passes through clamp() on its way out, so live moves, rows, playback
// and downloads all obey the same limits. A channel left at 500..2500 is not touched
// at all: texts for it go out exactly as before.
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

    // The text with every "#" n "P" pulse group of a limited channel held inside its
    // range: absolute pulses are replaced by the nearest limit, relative offsets by
    // the offset that reaches it. Lines that play a sound or drive the LEDs, groups of
    // channels outside 1..32 and groups without digits are left as they stand.
    QString clamp(const QString &text) const;
    // Whether clamp() would change the line: a row that asks for more than its limits.
    bool exceeds(const QString &line) const { return clamp(line) != line; }

    // A range as the user types and config.ini keeps it: "min-max", blanks allowed.
    static std::optional<Range> parseRange(const QString &text);
    static QString rangeText(Range range);

private:
    QString clampLine(const QString &line) const;

    std::array<Range, kChannels + 1> m_ranges{};
    ReferenceSource m_reference;
    ChangeListener m_changed;
};
