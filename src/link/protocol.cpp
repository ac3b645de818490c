/*
 * Builds the command texts for the servo board and reads values back out of its texts. The
 * functions keep no state: each result depends on the arguments alone. Groups from servoGroup are
 * joined, withTime appends the move time, and the line end comes last, through command() or
 * kLineEnd. Builders for command-list lines leave it off, and endLine adds it when such a line is
 * to be sent.
 */
#include "protocol.h"

namespace Protocol {

namespace {
QString command(const QString &text)
{
    return text + kLineEnd;
}
} // namespace

QString IdentityQuery(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Zero padding keeps the stamp at twelve digits for four-digit years: 5 March 2024, 09:07
    // gives "202403050907". Seconds are dropped.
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
    // In "#Veri+OK+V1240315" the marker is at 5, so the version starts at 9 and reads "V1240315".
    // mid() returns fewer characters, or none, when the reply is cut short, so eight are not
    // guaranteed.
    id.firmwareversion = receiveText.mid(ok < 0 ? 3 : ok + 4, 8);
    return id;
}

QString servoGroup(int channel, int pulse)
{
    return kGroupMark + QString::number(channel) + kPulseMark + QString::number(pulse);
}

QString withTime(const QString &groups, const QString &timeText)
{
    return groups + kTimeMark + timeText;
}

QString liveMove(int channel, int pulse)
{
    return livePose({{channel, pulse}});
}

QString livePose(const QList<std::pair<int, int>> &pulses)
{
    // {{1, 1500}, {2, 900}} becomes "#1P1500#2P900T100" and the line end: one time for the whole
    // pose. An empty list still yields "T100".
    QString groups;
    for (const auto &[channel, pulse] : pulses)
        groups += servoGroup(channel, pulse);
    return command(withTime(groups, QStringLiteral("100")));
}

QString endLine(const QString &line)
{
    return command(line);
}

QString fieldToNextGroup(const QString &rest)
{
    // The text must start after its own group's "#"; a "#" in first place gives an empty field.
    const qsizetype next = rest.indexOf(kGroupMark);
    return next < 0 ? rest.left(10) : rest.left(next);
}

QList<ServoGroupText> servoGroups(const QString &text)
{
    QList<ServoGroupText> out;
    forEachServoGroup(text, [&out](QStringView channel, QStringView value) {
        // The views point into text, so they are copied here to let the list outlive it.
        out.append({channel.toString(), value.toString()});
    });
    return out;
}

bool isServoLine(const QString &line)
{
    // "#MP3=name" holds both "#" and the "P" of "MP3", so the two marks alone would take a sound
    // line for a move.
    return line.contains(kPulseMark) && line.contains(kGroupMark) && !line.contains(kSoundMarker)
           && !line.contains(kLedMarker);
}

QString referenceRead()
{
    return command(QStringLiteral("#ReCK"));
}

QString referenceStore(const QString &references)
{
    return command(kReferenceMarker + withTime(references, QStringLiteral("1000")));
}

QString referenceReturn(const QString &references)
{
    return command(withTime(references, QStringLiteral("2000")));
}

QString positionsReadAll()
{
    // 255 takes the place of a channel number and addresses all servos, which is why it lies
    // outside 1..32.
    return positionRead(255);
}

QString positionRead(int channel)
{
    return command(kGroupMark + QString::number(channel) + QStringLiteral("PRAD"));
}

QString unlockAll()
{
    return unlock(255);
}

QString unlock(int channel)
{
    return command(kGroupMark + QString::number(channel) + QStringLiteral("PULK"));
}

QString setServoId(int channel)
{
    // Channel 7 is written "007", giving "#255PID007". The width is a minimum, so a longer number
    // would not be cut.
    return command(QStringLiteral("#255PID%1").arg(channel, 3, 10, QLatin1Char('0')));
}

QString stopAll()
{
    return command(QStringLiteral("#STOP"));
}

QString soundPlayLine(const QString &name)
{
    return QStringLiteral("#MP3=") + name;
}

QString soundStopLine()
{
    return QStringLiteral("#MP3-Pause");
}

QString delayLine(int milliseconds)
{
    return QStringLiteral("#Delay=") + QString::number(milliseconds);
}

QString fileListRequest()
{
    return command(QStringLiteral("#FList#Flist"));
}

QString fileRead(const QString &name)
{
    return command(QStringLiteral("#FRead-") + name);
}

QString fileDelete(const QString &name)
{
    return command(QStringLiteral("#FDel-") + name);
}

QString fileRename(const QString &base, const QString &newBase)
{
    // Both names come without their suffix, since it is added here: "a" and "b" give
    // "#FRname-a.txt-b.txt".
    return command(QStringLiteral("#FRname-") + base + kTxtSuffix + u'-' + newBase + kTxtSuffix);
}

QString format()
{
    return command(QStringLiteral("#Format"));
}

QString runFile(const QString &base, const QString &times)
{
    return command(kGroupMark + base + QStringLiteral("GC") + times);
}

QString enableOffline(const QString &base, const QString &times)
{
    // runFile already supplies the "#" before the name and the line end; passing this through
    // command() would end the line twice.
    return QStringLiteral("#Enable") + runFile(base, times);
}

QString disableOffline()
{
    return command(QStringLiteral("#Disable"));
}

QString downloadStart()
{
    return command(QStringLiteral("#Down"));
}

QString downloadStop()
{
    return command(QStringLiteral("#Stop"));
}

QString batchFileHeader(const QString &fileName, qsizetype size)
{
    return command(QStringLiteral("#Down-") + fileName + u'-' + QString::number(size));
}

QString defaultKeyCommand()
{
    // Without a line end, because a key map sets this text between its "#nK" marks, where a line
    // end would split the command.
    return QStringLiteral("#0GC1");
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
    // The rate is appended after arg() has run, so nothing in it can be taken for a placeholder.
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
        // Empty without even a line end, so the caller can test for an unsupported angle with
        // isEmpty().
        return {};
    }
}

QString ServoFactoryReset()
{
    return QStringLiteral("#255PCLE") + kLineEnd;
}

QString Buzzer(bool enabled)
{
    // The parentheses are needed: "+" binds tighter than "?:", so without them the line end would
    // go to the second text alone.
    return (enabled ? QStringLiteral("#FMQENABLE") : QStringLiteral("#FMQDISABLE")) + kLineEnd;
}

static QString keyMap(const QString &head, const QStringList &commands)
{
    QString text = head;
    // Keys count from 1, the list from 0: {"#0GC1", "#1GC1"} under "#PS2" gives
    // "#PS2#1K#0GC1#2K#1GC1". The list's length decides how many keys are written.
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
    // Dots separate the fields, so a value with a decimal point would look like two fields.
    return QStringLiteral("#Mpu.1.") + pitch + u'.' + roll + u'.' + tolerance + u'.' + command + kLineEnd;
}

} // namespace Protocol
