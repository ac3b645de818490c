/*
 * Turns a command line into a compact row: host playback supplies the timing, and a servo line
 * appends one packed word per channel to the caller's pool.
 */
#include "motionrow.h"

#include "editor/hostplayback.h"
#include "panel/commandlines.h"

#include <algorithm>
#include <limits>

MotionRow MotionRow::read(const QString &line, std::vector<quint32> &pool)
{
    MotionRow row;
    // A wait that is not the row's own comes back as the one handed in.
    constexpr qint64 kNotOwn = -1;
    const HostPlayback::Timing timing = HostPlayback::timingOf(line, kNotOwn);
    // Stopping at kInherit - 1 keeps a huge wait from reading as an inherited one.
    if (timing.wait != kNotOwn)
        row.wait = quint32(std::clamp<qint64>(timing.wait, 0, kInherit - 1));
    if (timing.time)
        row.time = qint32(std::min<qint64>(*timing.time, std::numeric_limits<qint32>::max()));
    if (line.contains(Protocol::kSoundMarker)) {
        row.kind = Kind::Sound;
        return row;
    }
    if (!Protocol::isServoLine(line))
        return row;
    row.kind = Kind::Servo;
    const std::size_t start = pool.size();
    CommandLines::forEachTarget(CommandLines::groupsPart(line), [&](const CommandLines::Target &target) {
        const quint32 group = pack(target.channel, target.relative, target.value);
        const quint32 bit = 1u << (target.channel - 1);
        if (!(row.mask & bit)) {
            row.mask |= bit;
            pool.push_back(group);
            return;
        }
        // The pool may hold other rows' groups, so the search begins at start. A repeat overwrites
        // the earlier word in place, which leaves at most 32 per row.
        for (std::size_t i = start; i < pool.size(); ++i) {
            if (channelOf(pool[i]) == target.channel)
                pool[i] = group;
        }
    });
    row.count = quint8(pool.size() - start);
    return row;
}

quint32 MotionRow::pack(int channel, bool relative, qint64 value)
{
    const auto v = qint16(std::clamp<qint64>(value, std::numeric_limits<qint16>::min(),
                                             std::numeric_limits<qint16>::max()));
    // Channel 5 with offset -15 packs as 0xFFF10045: the channel in the low six bits, 0x40 for
    // relative, the value in the top sixteen.
    return quint32(channel & 0x3F) | (relative ? 0x40u : 0u) | (quint32(quint16(v)) << 16);
}
