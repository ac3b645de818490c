#pragma once

#include "panel/panelpose.h"

#include <QList>
#include <QString>

#include <optional>

// Positions read back from bus servos: the board answers "#255PRAD" with a text that
// holds "PWMR" and entries "#" n "P" pulse.
namespace PwmRead {

struct Result
{
    bool applied = false;            // the text holds both "P" and "#"
    std::optional<QString> time;     // new text of the time box; none leaves it as it is
    QList<int> channels;             // channels whose P was set, in the order first named
};

// Sets P of every channel 1..32 the text names, held within the channel's range; the
// reference R is left alone. Channel and pulse are read from their leading digits.
Result pwmtoServoPosition(const QString &temp, PanelPose &pose);

} // namespace PwmRead
