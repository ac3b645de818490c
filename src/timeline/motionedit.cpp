/*
 * Formats a servo group's value and rewrites one channel's value inside a line, copying the text
 * around each replaced value as it stands.
 */
#include "motionedit.h"

#include "panel/commandlines.h"

namespace MotionEdit {

QString valueText(bool relative, qint64 value)
{
    if (!relative || value < 0)
        return QString::number(value);
    return QStringLiteral("+") + QString::number(value);
}

QString groupText(int channel, bool relative, qint64 value)
{
    return Protocol::kGroupMark + QString::number(channel) + Protocol::kPulseMark + valueText(relative, value);
}

QString withValue(const QString &line, int channel, bool relative, qint64 value)
{
    const QStringView groups = CommandLines::groupsPart(line);
    const QString text = valueText(relative, value);
    QString out;
    qsizetype copied = 0;
    Protocol::forEachServoGroup(groups, [&](QStringView channelText, QStringView valueView) {
        if (CommandLines::channelNumber(channelText) != channel)
            return;
        // The value must be a view into line itself and the groups part must begin where line
        // does, because this offset indexes both.
        const qsizetype from = valueView.data() - line.data();
        const qsizetype next = groups.indexOf(Protocol::kGroupMark, from);
        out += QStringView(line).mid(copied, from - copied);
        out += text;
        // For "#3P1500#5P900", channel 3 and value 1600, from is 3 and next is 7, so copying
        // resumes at "#5".
        copied = next < 0 ? groups.size() : next;
    });
    if (copied == 0)
        return line;
    out += QStringView(line).mid(copied);
    return out;
}

} // namespace MotionEdit
