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

// Board settings: the settings snapshot, the options, the key maps and the fall sensor.
namespace Protocol {

QString ReadSettings()
{
    return QStringLiteral("#FRead-conf") + kLineEnd;
}

QString BaudReplyMarker(int uart)
{
    return QStringLiteral("Baud%1+").arg(uart);
}

QString SetBaud(int uart, const QString &rate)
{
    return QStringLiteral("#Baud%1=").arg(uart) + rate + kLineEnd;
}

QString UsbToUart(int uart)
{
    return QStringLiteral("#USB2U%1").arg(uart) + kLineEnd;
}

QString ServoMode(int degrees)
{
    switch (degrees) {
    case 180:
        return QStringLiteral("#255PMOD2") + kLineEnd;
    case 270:
        return QStringLiteral("#255PMOD0") + kLineEnd;
    case 360:
        return QStringLiteral("#255PMOD4") + kLineEnd;
    default:
        return {};
    }
}

QString ServoFactoryReset()
{
    return QStringLiteral("#255PCLE") + kLineEnd;
}

QString Buzzer(bool enabled)
{
    return (enabled ? QStringLiteral("#FMQENABLE") : QStringLiteral("#FMQDISABLE")) + kLineEnd;
}

static QString keyMap(const QString &head, const QStringList &commands)
{
    QString text = head;
    for (qsizetype i = 0; i < commands.size(); ++i)
        text += QStringLiteral("#%1K").arg(i + 1) + commands.at(i);
    return text + kLineEnd;
}

QString Ps2KeyMap(const QStringList &commands)
{
    return keyMap(QStringLiteral("#PS2"), commands);
}

QString NrfKeyMap(const QStringList &commands)
{
    return keyMap(QStringLiteral("#Nrf"), commands);
}

QString MpuReadings(bool on)
{
    return (on ? QStringLiteral("#SMPU6050") : QStringLiteral("#NMPU6050")) + kLineEnd;
}

QString MpuSettings(const QString &pitch, const QString &roll, const QString &tolerance, const QString &command)
{
    return QStringLiteral("#Mpu.1.") + pitch + u'.' + roll + u'.' + tolerance + u'.' + command + kLineEnd;
}

} // namespace Protocol
