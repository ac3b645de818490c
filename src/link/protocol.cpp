#include "protocol.h"

namespace Protocol {

QString IdentityQuery(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return kIdentityMarker
           + QString::asprintf("%04d%02d%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute())
           + kLineEnd;
}

BoardIdentity parseIdentityReply(const QString &receiveText)
{
    BoardIdentity id;
    id.has2216 = receiveText.contains(QLatin1StringView("2216"));
    id.isuartboard = receiveText.contains(QLatin1StringView("UART"));
    id.boardtype = id.isuartboard ? QStringLiteral("1") : QStringLiteral("0");
    // The version is the eight characters after the first "+OK+". Without that
    // marker the board's old firmware puts it at the fourth character.
    const qsizetype ok = receiveText.indexOf(QLatin1StringView("+OK+"));
    id.firmwareversion = receiveText.mid(ok < 0 ? 3 : ok + 4, 8);
    return id;
}

} // namespace Protocol
