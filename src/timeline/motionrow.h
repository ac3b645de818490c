#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One row of the command list as the timeline reads it: how host playback paces the
// row after it, how long its move takes, and the channels it names. Its groups live
// in a pool beside it, one packed word per channel named.
struct MotionRow
{
    enum class Kind : quint8
    {
        Other, // delay lines, other text: they only pace playback
        Servo,
        Sound,
    };
    static constexpr quint32 kInherit = 0xFFFFFFFF;

    qint32 time = -1;        // the move's own time in ms when the row gives a whole number; -1: instant
    quint32 wait = kInherit; // ms until host playback plays the next row; kInherit: the wait before it
    quint32 mask = 0;        // bit n - 1: channel n is named
    quint16 first = 0;       // the row's first group in its pool
    quint8 count = 0;        // its groups
    Kind kind = Kind::Other;

    bool names(int channel) const { return mask & (1u << (channel - 1)); }

    // Reads a line as host playback times it and as applying it to the panel reads its
    // groups (a channel named twice takes its last value), appending the groups to pool.
    // The row's first is left to the caller.
    static MotionRow read(const QString &line, std::vector<quint32> &pool);

    // A group: channel 1..32, whether the value is an offset from the channel's
    // reference, and the value. Values beyond 16 bits are saturated: they resolve to
    // the same held pulse.
    static quint32 pack(int channel, bool relative, qint64 value);
    static int channelOf(quint32 group) { return int(group & 0x3F); }
    static bool isRelative(quint32 group) { return group & 0x40; }
    static int valueOf(quint32 group) { return qint16(quint16(group >> 16)); }
};
static_assert(sizeof(MotionRow) == 16, "a long list keeps one of these per row");
