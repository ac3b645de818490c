#include "pwmread.h"

#include "panel/referencestring.h"

#include "panel/commandlines.h"
#include "link/protocol.h"

namespace PwmRead {

Result pwmtoServoPosition(const QString &temp, PanelPose &pose)
{
    Result result;
    if (!temp.contains(Protocol::kPulseMark) || !temp.contains(Protocol::kGroupMark))
        return result;
    result.applied = true;

    QString s = temp;
    const qsizetype t = s.indexOf(Protocol::kTimeMark);
    if (t >= 0) {
        // Lengths as the time has always been taken here: both grow with the position
        // of the "T" (t + 10, t counted from 1), and the cut includes the "T" itself.
        const qsizetype length = t + 1 + 10;
        result.time = CommandLines::timeBoxText(QStringView(s).mid(t + 1, length));
        s.remove(t, length);
    }

    const qsizetype marker = s.indexOf(Protocol::kPositionsMarker);
    if (marker >= 0)
        s.remove(0, marker + Protocol::kPositionsMarker.size());

    // The entries read like a reference string: "#" n "P" pulse.
    for (const ReferenceString::Entry &e : ReferenceString::parse(s)) {
        pose.ch[e.channel].P = pose.ch[e.channel].held(e.pulse);
        if (!result.channels.contains(e.channel))
            result.channels.append(e.channel);
    }
    return result;
}

} // namespace PwmRead
