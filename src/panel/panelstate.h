#pragma once

#include <QList>
#include <QString>

// The panel state string: for each channel "#" n "SV" v "X" x "Y" y "P" p "D" d, e.g.
// #1SV1X5Y5P1500D0. It is stored under ServoSet and in action files.
namespace PanelState {

struct Entry
{
    int channel = 0;      // 1..32; entries outside are dropped by parse()
    bool shown = true;
    int x = 0;            // place on the panel, pixels
    int y = 0;
    int p = 1500;         // position, microseconds
    bool hasD = false;    // a "D" field was present
    int d = 0;            // relative value D = P - R
};

// Reads a panel state string with the board program's tolerant rules: each number
// field is read from its leading sign and digits, a missing "D" ends the entry
// after its "P" field, and channels outside 1..32 are skipped.
QList<Entry> parse(const QString &text);

// Writes entries as a panel state string, in the order given.
QString build(const QList<Entry> &entries);

} // namespace PanelState
