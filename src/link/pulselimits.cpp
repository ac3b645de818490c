/*
 * Keeps a pulse range for each servo channel and converts ranges to and from text. setRange
 * corrects odd values, while parseRange refuses them.
 */
#include "pulselimits.h"

#include "link/protocol.h"

#include <QRegularExpression>

#include <algorithm>

PulseLimits::Range PulseLimits::range(int channel) const
{
    if (channel < 1 || channel > kChannels)
        return {};
    // The array has one entry more than there are channels, so the channel is the index and entry
    // 0 stays unused.
    return m_ranges[std::size_t(channel)];
}

bool PulseLimits::setRange(int channel, Range range)
{
    if (channel < 1 || channel > kChannels)
        return false;
    range.minimum = std::clamp(range.minimum, kLowest, kHighest);
    range.maximum = std::clamp(range.maximum, kLowest, kHighest);
    // Clamping comes first: 2600 and 100 become 2500 and 500, then swap to 500..2500.
    if (range.minimum > range.maximum)
        std::swap(range.minimum, range.maximum);
    Range &held = m_ranges[std::size_t(channel)];
    if (held == range)
        return true;
    // Stored before the call, so a listener that asks range() gets the new values.
    held = range;
    if (m_changed)
        m_changed(channel);
    return true;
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
