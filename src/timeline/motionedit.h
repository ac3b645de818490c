#pragma once

#include <QString>
#include <QtGlobal>

// Edits of one servo line that keep everything but what they change: a channel's
// value, written as a pulse or as an offset from the channel's reference.
namespace MotionEdit {

// "#" n "P" and the value: a pulse, or a signed offset ("+0", "+20", "-15").
QString groupText(int channel, bool relative, qint64 value);
// The value alone, as groupText writes it.
QString valueText(bool relative, qint64 value);
// The line with the value of every group naming channel replaced by value; the value
// runs to the next "#" or to the line's time part. A line that does not name the
// channel comes back unchanged.
QString withValue(const QString &line, int channel, bool relative, qint64 value);

} // namespace MotionEdit
