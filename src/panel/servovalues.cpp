#include "servovalues.h"

#include <algorithm>
#include <cmath>

void ServoValues::SetServoDQ(int value)
{
    // The pulse box's range is the limits within the slider's.
    if (m_editbarnum.setValue(value))
        settle(m_editbarnum.value());
}

void ServoValues::SetServoXD(int value)
{
    if (writeRelative(value))
        applyRelative();
}

void ServoValues::SetServoCK(int value)
{
    m_editnumCK.setValue(value);
}

void ServoValues::SetServoAngle(int mode)
{
    AngleMode = mode;
    const double half = mode / 2; // whole degrees, as "div"
    m_editbarnumJD.setRange(-half, half);
    m_editnumXDJD.setRange(-double(mode), double(mode));
}

void ServoValues::barChange(double value)
{
    if (std::isnan(value))
        return;
    m_bar.setValue(value);
    settle(m_bar.value());
}

void ServoValues::EditbarnumChange(double value)
{
    if (m_editbarnum.setValue(value))
        barChange(m_editbarnum.value());
}

void ServoValues::EditnumXDChange(double value)
{
    if (m_editnumXD.setValue(value))
        applyRelative();
}

// D := the relative box rounded, P := D + R within the slider's range.
void ServoValues::applyRelative()
{
    writeRelative(NumberValue::roundHalfEven(m_editnumXD.value()));
    const double pulse =
        std::clamp(m_editnumXD.value() + GetServoCK(), m_editbarnum.minimum(), m_editbarnum.maximum());
    // Settled even when P stays the same (it may already sit at the end of its range),
    // so D always ends at P - R.
    m_editbarnum.setValue(pulse);
    settle(pulse);
}

void ServoValues::setPulseRange(double minimum, double maximum)
{
    const bool barMoved = m_bar.setRange(minimum, maximum);
    // A new range alone recomputes nothing unless it pushed P.
    if (applyPulseBoxRange() || barMoved)
        settle(m_editbarnum.value());
}

void ServoValues::setLimits(double minimum, double maximum)
{
    if (std::isnan(minimum) || std::isnan(maximum))
        return;
    m_limitMin = std::min(minimum, maximum);
    m_limitMax = std::max(minimum, maximum);
    if (applyPulseBoxRange())
        settle(m_editbarnum.value());
}

bool ServoValues::applyPulseBoxRange()
{
    const double low = std::clamp(m_limitMin, m_bar.minimum(), m_bar.maximum());
    const double high = std::clamp(m_limitMax, m_bar.minimum(), m_bar.maximum());
    return m_editbarnum.setRange(low, high);
}

void ServoValues::refreshAngles()
{
    m_editbarnumJD.setValue(pulseAngle(m_editbarnum.value(), AngleMode, m_bar.minimum(), m_bar.maximum()));
    writeRelative(m_editnumXD.value());
}

void ServoValues::setRelativeRange(double minimum, double maximum)
{
    if (m_editnumXD.setRange(minimum, maximum))
        applyRelative();
}

double ServoValues::pulseAngle(double pulse, int mode, double minimum, double maximum)
{
    const double span = maximum - minimum;
    if (!(span > 0))
        return 0;
    // Multiply first, then divide, as the angles are specified.
    return (pulse - minimum) * mode / span - double(mode / 2);
}

double ServoValues::relativeAngle(double relative, int mode, double minimum, double maximum)
{
    const double span = maximum - minimum;
    if (!(span > 0))
        return 0;
    return relative * mode / span;
}

// P := the pulse rounded, held inside the limits; the slider, the pulse box and both
// angles follow, and D becomes P - R.
void ServoValues::settle(double pulse)
{
    const double p =
        std::clamp(NumberValue::roundHalfEven(pulse), m_editbarnum.minimum(), m_editbarnum.maximum());
    m_bar.setValue(p);
    m_editbarnum.setValue(p);
    m_editbarnumJD.setValue(pulseAngle(p, AngleMode, m_bar.minimum(), m_bar.maximum()));
    writeRelative(p - GetServoCK());
}

bool ServoValues::writeRelative(double relative)
{
    const bool changed = m_editnumXD.setValue(relative);
    m_editnumXDJD.setValue(relativeAngle(m_editnumXD.value(), AngleMode, m_bar.minimum(), m_bar.maximum()));
    return changed;
}
