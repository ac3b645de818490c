#pragma once

#include <QList>
#include <QString>

// The reference position string: "#" n "P" r for each channel, e.g. #1P1500#2P1620.
// Stored under ReferPosition and sent by the board after "#CK".
namespace ReferenceString {

struct Entry
{
    int channel = 0; // 1..32
    int pulse = 0;   // as read; callers clamp to 500..2500
};

// Entries in text order; channels outside 1..32 are skipped, trailing text after a
// pulse (such as "T1000" or a line end) is ignored.
QList<Entry> parse(const QString &text);

} // namespace ReferenceString
