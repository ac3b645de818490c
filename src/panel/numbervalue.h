#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The value of a number box: a floating value kept within its range and shown as a
// whole number rounded to nearest, ties to even.
class NumberValue
{
public:
    NumberValue(double minimum, double maximum, double value);

    double value() const { return m_value; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }

    // Clamps to the range; false when the value is not a number or did not change.
    bool setValue(double value);
    // A reversed range is taken the right way round; the value is clamped into it.
    // True when that changed the value.
    bool setRange(double minimum, double maximum);

    int rounded() const { return roundToInt(m_value); }
    QString text() const { return format(m_value); }

    static double roundHalfEven(double value);
    // Rounded, then held within int; not-a-number gives 0.
    static int roundToInt(double value);
    // The whole number a box shows for the value, never "-0".
    static QString format(double value);
    // What a user may type: an optional sign, digits, and a fraction after "." or ",".
    static std::optional<double> parse(QStringView text);

private:
    double m_min;
    double m_max;
    double m_value;
};
