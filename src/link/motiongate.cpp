/*
 * Takes the text of servo commands apart line by line and puts it together again with trimmed,
 * limited pulses and, where needed, a longer time. For one line, holdLine rewrites the pulses and
 * lists the targets, neededMs works out the time per target, and passLine writes the longest one
 * and records where the servos will be. Those tracks are the base for the next line, so lines must
 * come in sending order. Live moves and stored files keep separate tracks in the object, while
 * preview and passFile use local ones.
 */
#include "motiongate.h"

#include "link/protocol.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {
// Digits read with saturation, so a runaway number still compares as huge.
qint64 digitsValue(QStringView digits)
{
    qint64 v = 0;
    for (QChar c : digits) {
        // Before this step v is at most 1,000,000,000, so ten times it plus a digit fits in 64
        // bits. An empty view gives 0.
        v = v * 10 + c.digitValue();
        if (v > 1'000'000'000)
            return 1'000'000'000;
    }
    return v;
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    // Rounds up for a non-negative a and a positive b, so that a time is not too short for the
    // speed: 7 by 3 gives (7 + 2) / 3 = 3.
    return (a + b - 1) / b;
}

// "#" channel "P" then an optional sign and the pulse or offset digits.
const QRegularExpression &groupPattern()
{
    static const QRegularExpression group(QStringLiteral("#(\\d+)P([+-]?)(\\d+)"));
    return group;
}

// Every "#" n "P" group of pattern for a channel 1..32 handed to replace(match,
// channel), whose answer replaces the group's value (from the capture after the
// channel to the last one); a null answer leaves the group as it stands.
template <typename F>
QString rewriteGroups(const QString &text, const QRegularExpression &pattern, F &&replace)
{
    QString out;
    qsizetype from = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qint64 channel = digitsValue(m.capturedView(1));
        if (channel < 1 || channel > MotionGate::kChannels)
            continue;
        const QString replacement = replace(m, int(channel));
        // Null and empty differ here: an empty answer that is not null would delete the value.
        if (replacement.isNull())
            continue;
        // Copies up to the value, so "#5P" survives. With "1520" for "#5P1500T100", out becomes
        // "#5P1520" and from stands at the "T".
        out += QStringView(text).mid(from, m.capturedStart(2) - from);
        out += replacement;
        from = m.capturedEnd(pattern.captureCount());
    }
    // A replaced group ends past position 0, so 0 means nothing was replaced and the text goes
    // back as it came.
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

// A pulse the board reports: "#" channel "P" pulse, no sign.
const QRegularExpression &reportedPattern()
{
    static const QRegularExpression group(QStringLiteral("#(\\d+)P(\\d+)"));
    return group;
}

// A line that only moves servos: groups and an optional time. Only such a line has a
// time the gate may lengthen; key maps and reference strings hold groups the board
// keeps rather than moves to.
const QRegularExpression &movePattern()
{
    static const QRegularExpression move(QStringLiteral("^(?:#\\d+P[+-]?\\d+)+(?:T(\\d*))?$"));
    return move;
}

// The board moves by itself after these: a stored file runs, or every servo stops.
bool movesByItself(const QString &line)
{
    static const QRegularExpression runFile(QStringLiteral("^#[^#]+GC\\d*$"));
    return line == Protocol::stopAll().trimmed() || runFile.match(line).hasMatch();
}
} // namespace

ChannelSetup ChannelSetup::held() const
{
    ChannelSetup s = *this;
    s.trim = std::clamp(trim, -kTrimMost, kTrimMost);
    s.speed = std::clamp(speed, 0, kSpeedMost);
    return s;
}

MotionGate::MotionGate()
{
    // A default Track has no soft start pending; restart sets that flag before the first live
    // move.
    restart();
}

ChannelSetup MotionGate::setup(int channel) const
{
    if (channel < 1 || channel > kChannels)
        return {};
    const auto n = std::size_t(channel);
    return {m_limits.range(channel), m_trim[n], m_speed[n], m_name[n]};
}

bool MotionGate::setSetup(int channel, const ChannelSetup &given)
{
    // The range goes first: if it is refused, trim, speed and name stay as they were.
    if (!m_limits.setRange(channel, given.limits))
        return false;
    const ChannelSetup s = given.held();
    const auto n = std::size_t(channel);
    if (m_trim[n] == s.trim && m_speed[n] == s.speed && m_name[n] == s.name)
        return true;
    m_trim[n] = s.trim;
    m_speed[n] = s.speed;
    m_name[n] = s.name;
    if (m_setupChanged)
        m_setupChanged(channel);
    return true;
}

MotionGate::Setups MotionGate::setups() const
{
    // Index 0 stays a default entry, so that a channel number can be used as the index.
    Setups all{};
    for (int n = 1; n <= kChannels; ++n)
        all[std::size_t(n)] = setup(n);
    return all;
}

void MotionGate::setSetups(const Setups &setups)
{
    for (int n = 1; n <= kChannels; ++n)
        setSetup(n, setups[std::size_t(n)]);
}

void MotionGate::setSoftStart(int fullTravelMs)
{
    m_softStart = std::clamp(fullTravelMs, 0, kSoftStartMost);
}

void MotionGate::restart()
{
    for (Track &t : m_live)
        t = Track{false, true};
}

void MotionGate::forgetPositions()
{
    // softPending stays as it is: a channel that has already moved gets no second soft start, and
    // one still waiting keeps its first.
    for (Track &t : m_live)
        t.known = false;
}

void MotionGate::positionKnown(int channel, int pulse, qint64 nowMs)
{
    if (channel < 1 || channel > kChannels)
        return;
    // Start and target are equal and the duration is 0, so at() gives this pulse at once, and the
    // pending soft start ends.
    m_live[std::size_t(channel)] = Track{true, false, pulse, pulse, nowMs, 0};
}

int MotionGate::Track::at(qint64 nowMs) const
{
    // Without a duration the servo counts as arrived at once.
    if (durationMs <= 0 || nowMs >= startMs + durationMs)
        return to;
    const qint64 passed = std::max<qint64>(0, nowMs - startMs);
    // A straight line between the ends: from 1000 to 2000 in 500 ms, 250 ms after the start, gives
    // 1500. The product is taken in 64 bits to avoid an overflow.
    return from + int(qint64(to - from) * passed / durationMs);
}

bool MotionGate::untouched(int channel) const
{
    // Speed is left out, as it changes a line's time and not its pulses.
    return m_limits.isDefault(channel) && m_trim[std::size_t(channel)] == 0;
}

MotionGate::Outcome MotionGate::pass(const QString &text, Context context, qint64 nowMs)
{
    Tracks &tracks = context == Context::Live ? m_live : m_file;
    QStringList lines = text.split(Protocol::kLineEnd);
    Outcome all;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Just the first line may count as the file's first row, because that context clears the
        // tracks and later lines need them.
        const Context c = context == Context::FileFirst && i > 0 ? Context::FileRow : context;
        if (lines[i].isEmpty())
            continue;
        const Outcome one = passLine(lines[i], c, nowMs, tracks);
        lines[i] = one.text;
        all.trimmed |= one.trimmed;
        all.held |= one.held;
        all.slowed |= one.slowed;
    }
    all.text = all.changed() ? lines.join(Protocol::kLineEnd) : text;
    return all;
}

MotionGate::Outcome MotionGate::preview(const QString &line, const QString &previous) const
{
    Tracks tracks{};
    // Run for its effect on the local tracks: it leaves the pulses of the previous row there, from
    // which the next call measures.
    passLine(previous, Context::FileFirst, 0, tracks);
    return passLine(line, Context::FileRow, 0, tracks);
}

QStringList MotionGate::passFile(const QStringList &rows) const
{
    // Shared by the whole loop, so a channel that skips some rows is measured from the last row
    // that moved it.
    Tracks tracks{};
    QStringList out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        out << passLine(rows[i], i == 0 ? Context::FileFirst : Context::FileRow, 0, tracks).text;
    return out;
}

QString MotionGate::hold(const QString &text) const
{
    QStringList lines = text.split(Protocol::kLineEnd);
    for (QString &line : lines)
        line = holdLine(line, nullptr, nullptr, nullptr);
    return lines.join(Protocol::kLineEnd);
}

MotionGate::Outcome MotionGate::passLine(const QString &line, Context context, qint64 nowMs, Tracks &tracks) const
{
    Outcome out;
    QList<Target> targets;
    out.text = holdLine(line, &targets, &out.trimmed, &out.held);
    if (context == Context::FileFirst)
        tracks.fill(Track{});
    const QRegularExpressionMatch move = movePattern().match(out.text);
    if (!move.hasMatch()) {
        // Only what the board does by itself makes the live positions unknown.
        if (context == Context::Live && movesByItself(line))
            for (Track &t : tracks)
                t.known = false;
        // The tracks gain no targets here, even if the line held pulse groups.
        return out;
    }
    const bool timed = move.capturedStart(1) >= 0;
    // A "T" without digits counts as 0, just like a missing time.
    const qint64 asked = timed ? digitsValue(move.capturedView(1)) : 0;
    qint64 time = asked;
    for (const Target &target : std::as_const(targets))
        time = std::max(time, neededMs(target, context, nowMs, tracks));
    // The move pattern ends with the time digits, so cutting there loses nothing. With a channel
    // at 1000 and a speed limit of 1000, "#1P1500T100" needs 500 ms and leaves as "#1P1500T500".
    if (time > asked) {
        out.slowed = true;
        out.text = (timed ? out.text.left(move.capturedStart(1)) : out.text + Protocol::kTimeMark)
                   + QString::number(time);
    }
    // This loop must follow the timing loop: with the tracks already moved to their targets, the
    // distances would be wrong.
    for (const Target &target : std::as_const(targets)) {
        Track &t = tracks[std::size_t(target.channel)];
        if (context != Context::Live) {
            // File rows are not timed by the clock; the servo counts as arrived before the next
            // row.
            t = Track{true, false, target.pulse, target.pulse, 0, 0};
            continue;
        }
        // A servo whose place is unknown is taken to start at the far end of its range.
        const PulseLimits::Range r = m_limits.range(target.channel);
        // In a range 500..2500 a target of 2000 is 1500 from the bottom and 500 from the top, so
        // the start is 500. This is the same long way that neededMs allows for.
        const int from = t.known ? t.at(nowMs) : (target.pulse - r.minimum > r.maximum - target.pulse ? r.minimum : r.maximum);
        t = Track{true, false, from, target.pulse, nowMs, time};
    }
    return out;
}

qint64 MotionGate::neededMs(const Target &target, Context context, qint64 nowMs, const Tracks &tracks) const
{
    const Track &t = tracks[std::size_t(target.channel)];
    const qint64 speed = m_speed[std::size_t(target.channel)];
    // With no earlier row to measure from there is no distance, so the row's own time stands.
    if (context == Context::FileFirst || (context == Context::FileRow && !t.known))
        return 0;
    qint64 distance = 0;
    qint64 soft = 0;
    if (t.known) {
        // A live move may interrupt one still under way, so it counts from the place reached by
        // now; a file row counts from the previous target.
        distance = std::abs(target.pulse - (context == Context::Live ? t.at(nowMs) : t.to));
    } else {
        const PulseLimits::Range r = m_limits.range(target.channel);
        distance = std::max(target.pulse - r.minimum, r.maximum - target.pulse);
        // With range 500..2500, target 1500 and 3000 ms of soft start, the distance is 1000 and
        // the time 1000 * 3000 / 2000 = 1500 ms.
        if (t.softPending && m_softStart > 0)
            soft = ceilDiv(distance * m_softStart, kTravel);
    }
    // A speed of 0 means no limit and must not reach the division. 700 microseconds at 300 per
    // second take 2334 ms.
    const qint64 limited = speed > 0 ? ceilDiv(distance * 1000, speed) : 0;
    return std::max(soft, limited);
}

QString MotionGate::holdLine(const QString &line, QList<Target> *targets, bool *trimmed, bool *held) const
{
    // Sound and LED lines leave before the groups are read, so their numbers are not changed and
    // give no targets.
    if (line.contains(Protocol::kSoundMarker) || line.contains(Protocol::kLedMarker))
        return line;
    return rewriteGroups(line, groupPattern(), [&](const QRegularExpressionMatch &m, int channel) {
        const auto n = std::size_t(channel);
        const PulseLimits::Range r = m_limits.range(channel);
        const bool relative = !m.capturedView(2).isEmpty();
        const qint64 digits = digitsValue(m.capturedView(3));
        const PulseLimits::ReferenceSource &source = m_limits.referenceSource();
        // A relative group counts from the channel's reference plus its trim. With reference 1500
        // and trim 20, "+100" asks for 1620.
        const qint64 reference = relative ? qint64(source ? source(channel) : 1500) + m_trim[n] : 0;
        const qint64 wanted = relative ? reference + (m.capturedView(2) == u"-" ? -digits : digits) : digits + m_trim[n];
        const qint64 pulse = std::clamp<qint64>(wanted, r.minimum, r.maximum);
        // Recorded before the early return below, because channels that keep their text still need
        // timing, for the soft start above all.
        if (targets)
            targets->append({channel, int(pulse)});
        // Keeps the user's own digits where the value is the same. With trim 20 and a maximum of
        // 2500, a pulse of 2500 becomes 2520, is held at 2500 and raises no flag.
        if (untouched(channel) || (relative && pulse == wanted) || (!relative && pulse == digits))
            return QString();
        if (held && pulse != wanted)
            *held = true;
        if (trimmed && !relative && wanted != digits)
            *trimmed = true;
        if (!relative)
            return QString::number(pulse);
        // Back to an offset: 1620 held at 1600 with a reference of 1520 gives "+80". The sign is
        // written even for 0, since without it the group would read as an absolute pulse.
        const qint64 offset = pulse - reference;
        return (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(offset));
    });
}

QList<std::pair<int, int>> MotionGate::reportedPulses(const QString &text)
{
    QList<std::pair<int, int>> pulses;
    // Used just to walk the groups: the null answers change nothing and the returned text is
    // dropped.
    rewriteGroups(text, reportedPattern(), [&pulses](const QRegularExpressionMatch &m, int channel) {
        pulses.append({channel, int(digitsValue(m.capturedView(2)))});
        return QString();
    });
    return pulses;
}

QString MotionGate::untrim(const QString &text) const
{
    return rewriteGroups(text, reportedPattern(), [this](const QRegularExpressionMatch &m, int channel) {
        const int trim = m_trim[std::size_t(channel)];
        // The reverse of sending: with trim 20 a reported 1520 reads 1500. The result stops at 0,
        // as these groups have no place for a sign.
        return trim == 0 ? QString() : QString::number(std::max<qint64>(0, digitsValue(m.capturedView(2)) - trim));
    });
}
