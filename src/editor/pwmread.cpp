#include "pwmread.h"

#include "editor/commandlines.h"
#include "panel/numbertext.h"

namespace PwmRead {

Result pwmtoServoPosition(const QString &temp, PanelPose &pose)
{
    Result result;
    if (!temp.contains(u'P') || !temp.contains(u'#'))
        return result;
    result.applied = true;

    QString s = temp;
    const qsizetype t = s.indexOf(u'T');
    if (t >= 0) {
        // Lengths as the time has always been taken here: both grow with the position
        // of the "T" (t + 10, t counted from 1), and the cut includes the "T" itself.
        const qsizetype length = t + 1 + 10;
        result.time = CommandLines::timeBoxText(QStringView(s).mid(t + 1, length));
        s.remove(t, length);
    }

    const qsizetype marker = s.indexOf(u"PWMR");
    if (marker >= 0)
        s.remove(0, marker + 4);

    while (s.contains(u'#')) {
        s.remove(0, s.indexOf(u'#') + 1);
        const qsizetype p = s.indexOf(u'P');
        if (p < 0)
            break;
        const int channel = NumberText::leadingInt(QStringView(s).left(p));
        s.remove(0, p + 1);
        const qsizetype next = s.indexOf(u'#');
        const QStringView value = next < 0 ? QStringView(s).left(10) : QStringView(s).left(next);
        if (channel < 1 || channel > PanelPose::kChannels)
            continue;

        pose.ch[channel].P = pose.ch[channel].held(NumberText::leadingInt(value));
        if (!result.channels.contains(channel))
            result.channels.append(channel);
    }
    return result;
}

} // namespace PwmRead
