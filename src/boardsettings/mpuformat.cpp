/*
 * Writes angles and tolerance as zero-padded text and turns a reading's text into a bounded whole
 * number.
 */
#include "mpuformat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MpuFormat {

QString angleField(int value)
{
    // The sign stays outside the padding, so -5 keeps three digits: "-005".
    return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QStringLiteral("%1").arg(std::abs(value), 3, 10, QLatin1Char('0'));
}

QString toleranceField(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

std::optional<int> readingValue(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Limiting before rounding keeps huge readings within int: 1000 gives 400, and -12.5 gives
    // -13.
    return int(std::lround(std::clamp(value, -400.0, 400.0)));
}

} // namespace MpuFormat
