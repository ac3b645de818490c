/*
 * Turns reference text into channel and pulse pairs, keeping groups whose channel number is 1..32;
 * pulses are not clamped and repeated channels not merged here.
 */
#include "referencestring.h"

#include "numbertext.h"

#include "link/protocol.h"

namespace ReferenceString {

QList<Entry> parse(const QString &text)
{
    QList<Entry> out;
    for (const Protocol::ServoGroupText &group : Protocol::servoGroups(text)) {
        const int channel = NumberText::leadingInt(group.channel);
        if (channel >= 1 && channel <= Protocol::kChannels)
            out.append({channel, NumberText::leadingInt(group.value)});
    }
    return out;
}

} // namespace ReferenceString
