#pragma once

#include "panel/commandlines.h"

#include <QString>
#include <QStringList>

// Servo lines written as offsets from each channel's reference position (#1P+20T1000)
// and back, so that one list drives robots whose servos sit at different neutrals.
// Reference arrays are indexed by channel 1..32, entry 0 unused.
class RelativeCommands
{
public:
    using Pulses = CommandLines::Pulses;

    // The relative form of an absolute servo line against ServoCK: every group's pulse
    // minus the channel's reference, always signed ("+0", "+20", "-15"). Lines holding
    // "MP3", "LED", "P+" or "P-", and lines without "P" or "#", come back unchanged.
    static QString CmdtoXD(const QString &ACmd, const Pulses &ServoCK);

    // The absolute form of a relative servo line: every group's signed value plus the
    // channel's reference (the caller picks Servocankao or ServoCK). An unsigned value
    // counts as an offset too. Lines holding "MP3" or "LED", and lines without "P" or
    // "#", come back unchanged.
    static QString XDtocmd(const QString &ACmd, const Pulses &reference);

    // "Convert to relative commands": CmdtoXD of every line, in order.
    static QStringList MenuChangetoxd(const QStringList &lines, const Pulses &ServoCK);
};
