/*
 * Rewrites one servo line so that paired channels trade places, working on the text itself so that
 * whatever is not a paired group is carried over unchanged. The line is first cut into groups with
 * their offsets, then each group gets its new text, then the texts may be put in a new order, and
 * last they are spliced back between the untouched stretches. An inverted value that could not be
 * restored exactly makes the whole line fail, not just its group.
 */
#include "rowmirror.h"

#include "timeline/motionedit.h"

#include <algorithm>

namespace {

// Digits as a number writes them: no blanks, no leading zero (but "0" itself).
bool plainDigits(QStringView text)
{
    // A leading zero would be lost when the number is written again, and nine digits at most keep
    // the sums below well inside qint64.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == u'0'))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

struct Group
{
    qsizetype from = 0; // its "#"
    qsizetype to = 0;   // where the next group or the time part begins
    int channel = 0;
    QStringView value; // up to the next "#" or the time part
};

} // namespace

std::optional<QString> RowMirror::mirror(const QString &line, const MirrorPairs &pairs,
                                         const CommandLines::Pulses &references)
{
    if (pairs.isEmpty() || !Protocol::isServoLine(line))
        return line;
    const QStringView groups = CommandLines::groupsPart(line);
    QList<Group> found;
    Protocol::forEachServoGroup(groups, [&](QStringView channel, QStringView) {
        Group g;
        // from is counted in line but to in groups, so the two fit together only while the groups
        // part begins where the line does.
        g.from = (channel.data() - line.data()) - 1;
        const qsizetype p = g.from + 1 + channel.size();
        const qsizetype next = groups.indexOf(Protocol::kGroupMark, p);
        g.to = next < 0 ? groups.size() : next;
        g.channel = CommandLines::channelNumber(channel);
        g.value = QStringView(line).mid(p + 1, g.to - p - 1);
        found.append(g);
    });

    bool paired = false;
    QStringList texts; // each group as it will read
    for (const Group &g : std::as_const(found)) {
        bool invert = false;
        const int partner = g.channel ? pairs.partner(g.channel, &invert) : 0;
        if (partner == 0) {
            texts << QStringView(line).mid(g.from, g.to - g.from).toString();
            continue;
        }
        paired = true;
        if (!invert) {
            texts << Protocol::kGroupMark + QString::number(partner) + Protocol::kPulseMark + g.value.toString();
            continue;
        }
        const QStringView v = g.value;
        if (!v.isEmpty() && (v[0] == u'+' || v[0] == u'-')) {
            const QStringView digits = v.mid(1);
            // Both "+0" and "-0" turn into the offset 0, so only one of them can come back. The
            // one with the minus is refused.
            if (!plainDigits(digits) || (v[0] == u'-' && digits == u"0"))
                return std::nullopt;
            const qint64 offset = digits.toLongLong() * (v[0] == u'-' ? 1 : -1);
            texts << MotionEdit::groupText(partner, true, offset);
        } else {
            if (!plainDigits(v))
                return std::nullopt;
            // With references 1500 and 1520, a pulse of 1600 becomes 1420, and mirroring that
            // gives 1600 again.
            const qint64 pulse = references[std::size_t(partner)] + references[std::size_t(g.channel)] - v.toLongLong();
            if (pulse < 0)
                return std::nullopt;
            texts << MotionEdit::groupText(partner, false, pulse);
        }
    }
    if (!paired)
        return line;

    // The groups take the channels' order: an ascending line stays ascending, and any
    // order comes back as it was. A line that names a channel twice, has a group
    // without a channel or text among its groups keeps each group in its place.
    std::vector<int> channels;
    for (const Group &g : std::as_const(found))
        channels.push_back(g.channel);
    std::vector<int> sorted = channels;
    std::sort(sorted.begin(), sorted.end());
    const bool reorder = sorted.front() != 0 && std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()
                         && found.back().to == groups.size()
                         && std::adjacent_find(found.begin(), found.end(),
                                               [](const Group &a, const Group &b) { return a.to != b.from; })
                                == found.end();
    if (reorder) {
        // The place holding the n-th lowest old channel gets the n-th lowest new one. With 1 and 4
        // paired, the order 3, 1, 2 becomes 4, 2, 3, and a second pass gives 3, 1, 2 again.
        std::vector<std::pair<int, QString>> mirrored;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const int partner = pairs.partner(channels[std::size_t(i)]);
            mirrored.emplace_back(partner ? partner : channels[std::size_t(i)], texts[i]);
        }
        std::sort(mirrored.begin(), mirrored.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const auto rank = std::lower_bound(sorted.begin(), sorted.end(), channels[std::size_t(i)]) - sorted.begin();
            texts[i] = mirrored[std::size_t(rank)].second;
        }
    }
    QString out = QStringView(line).left(found.front().from).toString();
    qsizetype copied = found.front().from;
    for (qsizetype i = 0; i < found.size(); ++i) {
        out += QStringView(line).mid(copied, found[i].from - copied);
        out += texts[i];
        copied = found[i].to;
    }
    out += QStringView(line).mid(copied);
    return out;
}
