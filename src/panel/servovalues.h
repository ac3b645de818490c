#pragma once

#include "panel/numbervalue.h"

#include <limits>

// The numbers of one servo channel as its slider and number boxes hold them: the
// position P, the reference R, the relative value D = P - R, and P and D as angles.
// After every change of P or D, P is whole and within the slider's range and
// D = P - R; writing R alone recomputes nothing. P never leaves the safety limits.
class ServoValues
{
public:
    // P: written values are clamped to the slider's range; D follows when P changed.
    int GetServoDQ() const { return m_editbarnum.rounded(); }
    void SetServoDQ(int value);
    // D: P := D + R (clamped) when D changed, after which D is P - R again.
    int GetServoXD() const { return m_editnumXD.rounded(); }
    void SetServoXD(int value);
    // R: clamped to 500..2500; nothing is recomputed until P or D next changes.
    int GetServoCK() const { return m_editnumCK.rounded(); }
    void SetServoCK(int value);
    // The angle mode sets the ranges of the angle boxes only; their values follow
    // at the next change of P or D.
    int GetServoAngle() const { return AngleMode; }
    void SetServoAngle(int mode);

    // The user's own changes: the slider moved, a value typed into the pulse or the
    // relative box.
    void barChange(double value);
    void EditbarnumChange(double value);
    void EditnumXDChange(double value);

    // The slider's range, the scale of the angles; the relative box's range.
    void setPulseRange(double minimum, double maximum);
    void setRelativeRange(double minimum, double maximum);
    // The channel's safety limits: P stays inside them however it is set, and they are
    // the pulse box's range. The slider keeps its whole range, so the angles and the
    // slider's scale mean the same with or without limits.
    void setLimits(double minimum, double maximum);
    // The angles recomputed from P and D now, as after a change of the angle mode
    // that must show at once.
    void refreshAngles();

    const NumberValue &bar() const { return m_bar; }
    const NumberValue &Editbarnum() const { return m_editbarnum; }
    const NumberValue &Editbarnum_JD() const { return m_editbarnumJD; }
    const NumberValue &EditnumXD() const { return m_editnumXD; }
    const NumberValue &EditnumXD_JD() const { return m_editnumXDJD; }
    const NumberValue &EditnumCK() const { return m_editnumCK; }

    // Pulse v as an angle: (v - min) * mode / span - mode div 2.
    static double pulseAngle(double pulse, int mode, double minimum, double maximum);
    // Relative value d as an angle: d * mode / span.
    static double relativeAngle(double relative, int mode, double minimum, double maximum);

private:
    void settle(double pulse);
    void applyRelative();
    bool writeRelative(double relative);
    // The pulse box's range: the limits within the slider's range. True when P moved.
    bool applyPulseBoxRange();

    int AngleMode = 0;
    // No limits: the slider's whole range.
    double m_limitMin = std::numeric_limits<double>::lowest();
    double m_limitMax = std::numeric_limits<double>::max();
    NumberValue m_bar{500, 2500, 1500};
    NumberValue m_editbarnum{500, 2500, 1500};
    NumberValue m_editbarnumJD{-90, 90, 0};
    NumberValue m_editnumXD{-2500, 2500, 1500};
    NumberValue m_editnumXDJD{-180, 180, 180};
    NumberValue m_editnumCK{500, 2500, 500};
};
