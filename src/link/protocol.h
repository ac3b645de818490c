#pragma once

#include <QDateTime>
#include <QString>

// What the board says about itself in its identity reply.
struct BoardIdentity
{
    bool isuartboard = false; // a bus-servo (UART) board
    bool has2216 = false;     // offers the NRF24 remote and the fall sensor
    QString boardtype;        // "1" for a UART board, "0" otherwise
    QString firmwareversion;  // up to 8 characters; characters 3..8 are a date yymmdd
};

namespace Protocol {
inline constexpr QLatin1StringView kLineEnd{"\r\n"};
inline constexpr QLatin1StringView kIdentityMarker{"#Veri+"};

// "#Veri+" + yyyymmddhhmm of the given local time + CR LF.
QString IdentityQuery(const QDateTime &now);

// Reads an identity reply out of the receive text (which contains "#Veri+").
BoardIdentity parseIdentityReply(const QString &receiveText);
} // namespace Protocol
