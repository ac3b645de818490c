#pragma once

#include "panel/panelpose.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

// The lines of the command list: building a servo line from the panel's pose and
// applying a line back to it. A servo line reads "#" n "P" pulse for each channel,
// then "T" and the time box's text, e.g. #1P1500#2P1600T1000; relative lines carry a
// signed offset from the recorded reference instead of the pulse, e.g. #1P+20T1000.
class CommandLines
{
public:
    static constexpr int kChannels = PanelPose::kChannels;
    // One integer per channel, index 1..32; entry 0 is unused.
    using Pulses = std::array<int, kChannels + 1>;

    struct AddResult
    {
        bool added = false;
        QString line;        // the line appended to the list, empty when refused
        QString toastKey;    // message key to show when refused
        int toastSeconds = 0;
    };

    struct ApplyResult
    {
        bool applied = false;            // the line is a servo line
        std::optional<QString> time;     // new text of the time box; none leaves it as it is
        QList<int> channels;             // channels the line set, in the order first named
    };

    // Add: every shown channel (yesorno) or only the shown channels whose pulse differs
    // from the last Add. With no channel to write nothing is appended and the toast
    // Tmain.CMDnochange is asked for. Refused or not, the pose becomes the new base.
    AddResult addtocmd(bool yesorno, const PanelPose &pose, const QString &timeText);
    // The number shown for row index row (from 0): at least two digits, "01", "02", ... "100".
    static QString rowNumber(qsizetype row);

    // "#" n "P" pulse for every shown channel, ascending; empty when none is shown.
    static QString panelChannels(const PanelPose &pose);
    // The servo line of every shown channel and the time box, without any comparison.
    static QString PanelLine(const PanelPose &pose, const QString &timeText);

    // Moves the pose to what a servo line commands; other lines change nothing. Relative
    // offsets are taken from Servocankao; every pulse is held within its channel's range.
    static ApplyResult CmdtoServoPosition(const QString &temp, PanelPose &pose, const Pulses &Servocankao);

    // What one group of a servo line asks of its channel: an absolute pulse, or an
    // offset from the channel's recorded reference.
    struct Target
    {
        int channel = 0;
        bool relative = false;
        qint64 value = 0;
    };
    // The part of a servo line that holds its groups: everything before its first "T".
    static QStringView groupsPart(QStringView line);
    // f(target) for every group of groups that names a channel, in order, read exactly
    // as CmdtoServoPosition applies them.
    template <typename F>
    static void forEachTarget(QStringView groups, F &&f);

    // The channel a group's channel text names: exactly "1" to "32"; 0 for anything else.
    static int channelNumber(QStringView text);

    // What the one-line time box keeps of a text: everything before the first line break.
    static QString timeBoxText(QStringView text);

    // A pulse or offset as a line holds it: blanks skipped, an optional sign, then the
    // leading digits; no digits read as 0. Saturates instead of overflowing.
    static int readNumber(QStringView text);

    // Every channel's pulse at the start of the current Add.
    Pulses Servopointtemp1{};
    // Every channel's pulse at the end of the last Add; all zero until the first.
    Pulses Servopointtemp2{};
};

template <typename F>
void CommandLines::forEachTarget(QStringView groups, F &&f)
{
    Protocol::forEachServoGroup(groups, [&f](QStringView channelText, QStringView value) {
        const int channel = channelNumber(channelText);
        if (channel == 0)
            return;
        // Wide arithmetic: a saturated offset must stay exact when negated.
        if (value.contains(u'+'))
            f(Target{channel, true, qint64(readNumber(value.mid(1)))});
        else if (value.contains(u'-'))
            f(Target{channel, true, -qint64(readNumber(value.mid(1)))});
        else
            f(Target{channel, false, qint64(readNumber(value))});
    });
}
