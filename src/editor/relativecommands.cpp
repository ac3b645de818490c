#include "relativecommands.h"

#include <optional>

namespace {

// Appends a decimal number, with "+" in front of zero and positive values when asked;
// long lists convert hundreds of thousands of groups, so no temporary strings.
void appendNumber(QString &out, qint64 value, bool signPositive)
{
    char16_t digits[24];
    int n = 0;
    const bool negative = value < 0;
    quint64 magnitude = negative ? 0 - quint64(value) : quint64(value);
    do {
        digits[n++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        out += u'-';
    else if (signPositive)
        out += u'+';
    while (n > 0)
        out += QChar(digits[--n]);
}

// Reads the groups "#" channel "P" value of a line and writes each group whose channel
// is one of 1..32, its new value appended by convert(out, channel, value). A group's
// value runs to the next "#", or to the first "T" of the last group, whose rest is the
// time; a last group with neither runs to the end of the line and the result gets no
// time part. A line without a single usable group comes back unchanged: text such as
// "#255PULK" is no servo line.
template <typename Convert> QString convertGroups(const QString &line, Convert convert)
{
    const QStringView text(line);
    QString out;
    out.reserve(line.size() + 8);
    std::optional<QStringView> time;
    bool converted = false;

    qsizetype at = text.indexOf(u'#');
    while (at >= 0) {
        const QStringView rest = text.mid(at + 1);
        const qsizetype p = rest.indexOf(u'P');
        if (p < 0)
            break;
        const int channel = CommandLines::channelNumber(rest.left(p));
        const QStringView after = rest.mid(p + 1);
        const qsizetype next = after.indexOf(u'#');
        QStringView value;
        if (next >= 0) {
            value = after.left(next);
            at = at + 1 + p + 1 + next;
        } else {
            const qsizetype t = after.indexOf(u'T');
            value = t >= 0 ? after.left(t) : after;
            time = t >= 0 ? std::optional(after.mid(t + 1)) : std::nullopt;
            at = -1;
        }
        if (channel == 0)
            continue;
        out += u'#';
        appendNumber(out, channel, false);
        out += u'P';
        convert(out, channel, CommandLines::readNumber(value));
        converted = true;
    }
    if (!converted)
        return line;
    if (time) {
        out += u'T';
        out += *time;
    }
    return out;
}

bool keptAsIs(const QString &line)
{
    return line.contains(u"MP3") || line.contains(u"LED") || !line.contains(u'P') || !line.contains(u'#');
}

} // namespace

QString RelativeCommands::CmdtoXD(const QString &ACmd, const Pulses &ServoCK)
{
    if (keptAsIs(ACmd) || ACmd.contains(u"P+") || ACmd.contains(u"P-"))
        return ACmd;
    return convertGroups(ACmd, [&](QString &out, int channel, int value) {
        // Wide arithmetic: a saturated pulse minus a reference must not overflow.
        appendNumber(out, qint64(value) - ServoCK[channel], true);
    });
}

QString RelativeCommands::XDtocmd(const QString &ACmd, const Pulses &reference)
{
    if (keptAsIs(ACmd))
        return ACmd;
    return convertGroups(ACmd, [&](QString &out, int channel, int value) {
        appendNumber(out, qint64(value) + reference[channel], false);
    });
}

QStringList RelativeCommands::MenuChangetoxd(const QStringList &lines, const Pulses &ServoCK)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines)
        out.append(CmdtoXD(line, ServoCK));
    return out;
}
