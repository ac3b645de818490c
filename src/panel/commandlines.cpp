/*
 * Translates between the panel's pose and the text of servo command lines. In one direction it
 * writes a group for each chosen channel and appends the time; in the other it splits a line at
 * the time mark, reads the targets before it and stores the resulting pulses in the pose.
 * Servopointtemp2 carries the pulses of the previous Add, which is how addtocmd() knows what has
 * changed. Small parsers for channel numbers, time text and integers serve this work.
 */
#include "commandlines.h"

#include "link/protocol.h"

#include <algorithm>
#include <limits>

namespace {

// The time box holds one line; a received line still carries its CR LF.
qsizetype lineEnd(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n')
            return i;
    }
    return text.size();
}

} // namespace

// With yesorno set, each shown channel is written; otherwise just the shown ones whose pulse
// differs from the last Add. If the base holds 1500 throughout and channel 3 now stands at 1600,
// the line gets channel 3 alone. The arrays are indexed from 1, like the channels.
CommandLines::AddResult CommandLines::addtocmd(bool yesorno, const PanelPose &pose, const QString &timeText)
{
    for (int n = 1; n <= kChannels; ++n)
        Servopointtemp1[n] = pose.ch[n].P;

    QString text;
    for (int n = 1; n <= kChannels; ++n) {
        const ChannelPose &c = pose.ch[n];
        if (c.shown && (yesorno || Servopointtemp1[n] != Servopointtemp2[n]))
            text += Protocol::servoGroup(n, c.P);
    }

    AddResult result;
    // Refuse exactly when no channel was written, whatever the length of the groups.
    if (text.isEmpty()) {
        result.toastKey = QStringLiteral("Tmain.CMDnochange");
        result.toastSeconds = 2;
    } else {
        result.added = true;
        result.line = Protocol::withTime(text, timeText);
    }

    // A refused Add also makes the current pose the base for the next comparison.
    for (int n = 1; n <= kChannels; ++n)
        Servopointtemp2[n] = pose.ch[n].P;
    return result;
}

QString CommandLines::rowNumber(qsizetype row)
{
    // Two digits are a minimum: row 0 gives "01", row 9 "10" and row 99 "100".
    return QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0'));
}

QString CommandLines::panelChannels(const PanelPose &pose)
{
    QString text;
    for (int n = 1; n <= kChannels; ++n) {
        if (pose.ch[n].shown)
            text += Protocol::servoGroup(n, pose.ch[n].P);
    }
    return text;
}

QString CommandLines::PanelLine(const PanelPose &pose, const QString &timeText)
{
    return Protocol::withTime(panelChannels(pose), timeText);
}

CommandLines::ApplyResult CommandLines::CmdtoServoPosition(const QString &temp, PanelPose &pose,
                                                           const Pulses &Servocankao)
{
    ApplyResult result;
    // Any other line leaves the pose untouched and returns with applied not set.
    if (!Protocol::isServoLine(temp))
        return result;
    result.applied = true;

    const qsizetype t = temp.indexOf(Protocol::kTimeMark);
    if (t >= 0)
        result.time = timeBoxText(QStringView(temp).mid(t + 1));

    forEachTarget(groupsPart(temp), [&](const Target &target) {
        const int channel = target.channel;
        // A relative target counts from the reference pulses, not from the pose: reference 1500
        // with -100 gives 1400 wherever the channel stands now.
        const qint64 pulse = target.relative ? Servocankao[channel] + target.value : target.value;
        pose.ch[channel].P = pose.ch[channel].held(pulse);
        // A channel named twice is stored twice but listed once.
        if (!result.channels.contains(channel))
            result.channels.append(channel);
    });
    return result;
}

QStringView CommandLines::groupsPart(QStringView line)
{
    const qsizetype t = line.indexOf(Protocol::kTimeMark);
    return t < 0 ? line : line.left(t);
}

int CommandLines::channelNumber(QStringView text)
{
    // Only "1" to "32" name a channel: no blanks, signs or leading zeros.
    if (text.isEmpty() || text.size() > 2 || text[0] == u'0')
        return 0;
    int n = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    // 0 stands for no channel, which works because numbering starts at 1: "32" gives 3 * 10 + 2 =
    // 32, while "33" gives 0.
    return n <= kChannels ? n : 0;
}

QString CommandLines::timeBoxText(QStringView text)
{
    return text.left(lineEnd(text)).toString();
}

// Reads a leading integer and stops at the first other character: " -12ab" gives -12, and text
// without digits gives 0.
int CommandLines::readNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // One above the int maximum, so that "-2147483648" is still reached exactly; without the sign
    // the final clamp brings it to 2147483647. Capping at each digit keeps long input from
    // overflowing qint64.
    constexpr qint64 cap = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(cap, value * 10 + (text[i].unicode() - u'0'));
    value = negative ? -value : value;
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
