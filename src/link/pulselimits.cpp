#include "pulselimits.h"

#include "link/protocol.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
// Digits read with saturation, so a runaway number still compares as huge.
qint64 digitsValue(QStringView digits)
{
    qint64 v = 0;
    for (QChar c : digits) {
        v = v * 10 + c.digitValue();
        if (v > 1'000'000'000)
            return 1'000'000'000;
    }
    return v;
}
} // namespace

PulseLimits::Range PulseLimits::range(int channel) const
{
    if (channel < 1 || channel > kChannels)
        return {};
    return m_ranges[std::size_t(channel)];
}

bool PulseLimits::setRange(int channel, Range range)
{
    if (channel < 1 || channel > kChannels)
        return false;
    range.minimum = std::clamp(range.minimum, kLowest, kHighest);
    range.maximum = std::clamp(range.maximum, kLowest, kHighest);
    if (range.minimum > range.maximum)
        std::swap(range.minimum, range.maximum);
    Range &held = m_ranges[std::size_t(channel)];
    if (held == range)
        return true;
    held = range;
    if (m_changed)
        m_changed(channel);
    return true;
}

QString PulseLimits::clamp(const QString &text) const
{
    if (std::all_of(m_ranges.begin() + 1, m_ranges.end(), [](const Range &r) { return r == Range{}; }))
        return text;
    // A text may hold several lines (a key map never does, but a pasted one might).
    QStringList lines = text.split(Protocol::kLineEnd);
    for (QString &line : lines)
        line = clampLine(line);
    return lines.join(Protocol::kLineEnd);
}

QString PulseLimits::clampLine(const QString &line) const
{
    if (line.contains(Protocol::kSoundMarker) || line.contains(Protocol::kLedMarker))
        return line;
    // "#" channel "P" then an optional sign and the pulse or offset digits.
    static const QRegularExpression group(QStringLiteral("#(\\d+)P([+-]?)(\\d+)"));
    QString out;
    qsizetype from = 0;
    auto it = group.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qint64 channel = digitsValue(m.capturedView(1));
        if (channel < 1 || channel > kChannels || isDefault(int(channel)))
            continue;
        const Range r = m_ranges[std::size_t(channel)];
        const QString sign = m.captured(2);
        const qint64 digits = digitsValue(m.capturedView(3));
        QString replacement;
        if (sign.isEmpty()) {
            const qint64 held = std::clamp<qint64>(digits, r.minimum, r.maximum);
            if (held == digits)
                continue;
            replacement = QString::number(held);
        } else {
            const qint64 reference = m_reference ? m_reference(int(channel)) : 1500;
            const qint64 target = reference + (sign == QLatin1String("-") ? -digits : digits);
            const qint64 held = std::clamp<qint64>(target, r.minimum, r.maximum);
            if (held == target)
                continue;
            const qint64 offset = held - reference;
            replacement =
                (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(offset));
        }
        out += QStringView(line).mid(from, m.capturedStart(2) - from);
        out += replacement;
        from = m.capturedEnd(3);
    }
    if (from == 0)
        return line;
    out += QStringView(line).mid(from);
    return out;
}

std::optional<PulseLimits::Range> PulseLimits::parseRange(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,5})\\s*-\\s*(\\d{1,5})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int a = m.captured(1).toInt();
    const int b = m.captured(2).toInt();
    if (a < kLowest || b > kHighest || a > b)
        return std::nullopt;
    return Range{a, b};
}

QString PulseLimits::rangeText(Range range)
{
    return QStringLiteral("%1-%2").arg(range.minimum).arg(range.maximum);
}
