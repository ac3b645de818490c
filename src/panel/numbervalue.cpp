/*
 * Keeps a double inside an ordered range and converts it to and from text. The setters turn NaN
 * away before clamping and report whether the stored value changed; format and roundToInt both
 * round through roundHalfEven.
 */
#include "numbervalue.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

NumberValue::NumberValue(double minimum, double maximum, double value)
    : m_min(std::min(minimum, maximum))
    , m_max(std::max(minimum, maximum))
    , m_value(std::clamp(value, m_min, m_max))
{
}

bool NumberValue::setValue(double value)
{
    if (std::isnan(value))
        return false;
    const double v = std::clamp(value, m_min, m_max);
    if (v == m_value)
        return false;
    m_value = v;
    return true;
}

bool NumberValue::setRange(double minimum, double maximum)
{
    // One NaN bound rejects the whole change, so the old range stays complete.
    if (std::isnan(minimum) || std::isnan(maximum))
        return false;
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    const double v = std::clamp(m_value, m_min, m_max);
    if (v == m_value)
        return false;
    m_value = v;
    return true;
}

double NumberValue::roundHalfEven(double value)
{
    // Written out rather than left to the floating-point environment's rounding mode.
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction > 0.5)
        return down + 1.0;
    if (fraction < 0.5)
        return down;
    // Exactly halfway, the even neighbour wins: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

int NumberValue::roundToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamped while still a double, because converting a value outside int is undefined.
    return int(std::clamp(roundHalfEven(value), double(INT_MIN), double(INT_MAX)));
}

QString NumberValue::format(double value)
{
    if (std::isnan(value))
        return QString();
    // Adding zero turns -0 (from e.g. -0.4) into 0.
    return QString::number(roundHalfEven(value) + 0.0, 'f', 0);
}

std::optional<double> NumberValue::parse(QStringView text)
{
    // At least one digit is needed: "5," and ".5" pass, while "." and "1e3" do not.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+([.,]\d*)?|[.,]\d+)$)"));
    const QString t = text.trimmed().toString();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Hundreds of digits match the pattern yet exceed a double, so the result is checked as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
