/*
 * Checks how a pulse P, a reference R and a relative value D are kept in step, and how their
 * numbers become text and are read back. In the calls below P is ServoDQ, R is ServoCK, D is
 * ServoXD and the angle mode is ServoAngle. A change of P, from whichever input, is rounded and
 * clamped, then reaches the slider, the pulse box, D and both angles. A write to R or the mode
 * recomputes neither D nor the angles, so both have to be set before P when a result depends on
 * them.
 */
#include "panel/numbervalue.h"
#include "panel/servovalues.h"

#include <QTest>

#include <climits>
#include <limits>

// Qt Test runs each private slot as a test, but a slot ending in _data runs before its namesake to
// supply the rows. Row values must follow the order and types of the addColumn calls: an int
// literal does not fit a double column, hence 1720.0. Each test or row that needs a ServoValues
// makes its own, so no state carries over.
class TestServoValues final : public QObject
{
    Q_OBJECT

private slots:
    // Ties go to the even neighbour, so 1500.5 and 1501.5 round in opposite directions; rounding
    // halves away from zero would give 1501 for the first. Rounding -0.4 or -0.5 in floating point
    // yields a negative zero, whose sign must not reach the text.
    void shownText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("tie down to even") << 1500.5 << "1500";
        QTest::newRow("tie up to even") << 1501.5 << "1502";
        QTest::newRow("below a half") << 1500.49 << "1500";
        QTest::newRow("above a half") << 1500.51 << "1501";
        QTest::newRow("angle tie") << 4.5 << "4";
        QTest::newRow("negative tie") << -2.5 << "-2";
        QTest::newRow("negative tie up") << -1.5 << "-2";
        QTest::newRow("no minus zero") << -0.4 << "0";
        QTest::newRow("no minus zero at the tie") << -0.5 << "0";
    }
    void shownText()
    {
        QFETCH(double, value);
        QTEST(NumberValue::format(value), "text");
    }

    // Plain decimal notation is accepted, with a point or a comma and with spaces around it. Forms
    // that many number parsers take, such as 1e3, inf and nan, are refused. So are 400 nines: they
    // are all digits, but exceed the largest double, about 1.8e308.
    void typedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "1720" << true << 1720.0;
        QTest::newRow("fraction") << "1500.5" << true << 1500.5;
        QTest::newRow("decimal comma") << "1500,5" << true << 1500.5;
        QTest::newRow("negative") << "-300" << true << -300.0;
        QTest::newRow("spaces") << " 12 " << true << 12.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("beyond double") << QString(400, QLatin1Char('9')) << false << 0.0;
    }
    void typedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const std::optional<double> v = NumberValue::parse(text);
        QCOMPARE(v.has_value(), ok);
        // A refused text leaves the optional empty, and reading it then would be undefined, so the
        // value column is compared only for accepted rows.
        if (ok)
            QTEST(*v, "value");
    }

    // P written through the property, moved on the slider or typed into the pulse box:
    // clamped to 500..2500, rounded ties to even, and D = P - R follows.
    void pulse_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("input");
        QTest::addColumn<int>("p");
        QTest::newRow("property") << "property" << 1720.0 << 1720;
        QTest::newRow("property above") << "property" << 3000.0 << 2500;
        QTest::newRow("property below") << "property" << 100.0 << 500;
        QTest::newRow("property int max") << "property" << double(INT_MAX) << 2500;
        QTest::newRow("property int min") << "property" << double(INT_MIN) << 500;
        QTest::newRow("slider tie down") << "slider" << 1500.5 << 1500;
        QTest::newRow("slider tie up") << "slider" << 1501.5 << 1502;
        QTest::newRow("slider above") << "slider" << 2600.0 << 2500;
        QTest::newRow("box tie down") << "box" << 1500.5 << 1500;
        QTest::newRow("box tie up") << "box" << 1501.5 << 1502;
        QTest::newRow("box near top") << "box" << 2499.5 << 2500;
        QTest::newRow("box below") << "box" << 499.5 << 500;
        // NaN has no place in the range, so the input is ignored and P keeps its starting 1200,
        // while infinity is simply clamped to the top. Both go through the box because the
        // property takes an int, and converting either to int is undefined.
        QTest::newRow("box not a number") << "box" << std::numeric_limits<double>::quiet_NaN() << 1200;
        QTest::newRow("box infinite") << "box" << std::numeric_limits<double>::infinity() << 2500;
    }
    void pulse()
    {
        QFETCH(QString, how);
        QFETCH(double, input);
        QFETCH(int, p);
        ServoValues v;
        // R has to come before P: D is worked out when P changes, so here it becomes 1200 - 700 =
        // 500. Setting R afterwards would leave D based on the old reference.
        v.SetServoCK(700);
        v.SetServoDQ(1200); // away from every input, so each is a change
        if (how == QLatin1String("property"))
            v.SetServoDQ(int(input));
        else if (how == QLatin1String("slider"))
            v.barChange(input);
        else
            v.EditbarnumChange(input);
        QCOMPARE(v.GetServoDQ(), p);
        QCOMPARE(v.bar().value(), double(p));
        QCOMPARE(v.Editbarnum().value(), double(p));
        QCOMPARE(v.GetServoXD(), p - 700);
        QCOMPARE(v.GetServoCK(), 700);
    }

    // D typed into its box or written through the property: P := D + R within
    // 500..2500, and D ends at P - R.
    void relative_data()
    {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("startP");
        QTest::addColumn<double>("d");
        QTest::addColumn<int>("p");
        QTest::addColumn<int>("endD");
        QTest::newRow("within range") << 1000 << 1500 << 300.0 << 1300 << 300;
        QTest::newRow("beyond the top") << 2000 << 1500 << 800.0 << 2500 << 500;
        // D + R = 2800 is clamped to 2500, which P already holds. D must still be brought back
        // from 800 to 500 although P itself does not change.
        QTest::newRow("beyond the top, P already there") << 2000 << 2500 << 800.0 << 2500 << 500;
        QTest::newRow("beyond the bottom") << 500 << 1500 << -100.0 << 500 << 0;
        QTest::newRow("beyond the box") << 600 << 1500 << -3000.0 << 500 << -100;
        QTest::newRow("tie down") << 1000 << 1500 << 250.5 << 1250 << 250;
        QTest::newRow("tie up") << 1000 << 1500 << 251.5 << 1252 << 252;
        QTest::newRow("negative") << 1700 << 1500 << -200.0 << 1500 << -200;
    }
    void relative()
    {
        QFETCH(int, r);
        QFETCH(int, startP);
        QFETCH(double, d);
        QFETCH(int, p);
        QFETCH(int, endD);
        // Each row runs twice on a new object, first through the box and then through the
        // property. The property takes an int, so rows with a fraction, such as 250.5, are skipped
        // on the second pass.
        for (bool typed : {true, false}) {
            ServoValues v;
            v.SetServoCK(r);
            // Where startP is 1500 this changes nothing, since P is created at 1500, and D still
            // holds its initial 1500. The write under test must therefore set D itself, even in
            // the row where P ends at 1500 again.
            v.SetServoDQ(startP);
            if (typed)
                v.EditnumXDChange(d);
            else if (d == int(d))
                v.SetServoXD(int(d));
            else
                continue;
            QCOMPARE(v.GetServoDQ(), p);
            QCOMPARE(v.bar().value(), double(p));
            QCOMPARE(v.GetServoXD(), endD);
            QCOMPARE(v.GetServoCK(), r);
        }
    }

    // A channel limited to 800..2200 (R 1500): however P is set, it stops at the
    // limits, which become the pulse box's range; the slider keeps its scale, so the
    // angles mean what they mean without limits.
    void limits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("input");
        QTest::addColumn<int>("p");
        QTest::newRow("property above") << "property" << 2500.0 << 2200;
        QTest::newRow("property below") << "property" << 500.0 << 800;
        QTest::newRow("slider at the top") << "slider" << 2500.0 << 2200;
        QTest::newRow("slider at the bottom") << "slider" << 500.0 << 800;
        QTest::newRow("slider within") << "slider" << 1720.0 << 1720;
        QTest::newRow("pulse box beyond") << "box" << 2300.0 << 2200;
        // D + R = -1000 + 1500 = 500 lies below the lower limit, so P stops at 800 and D ends at
        // 800 - 1500 = -700.
        QTest::newRow("relative box beyond") << "relative" << -1000.0 << 800;
    }
    void limits()
    {
        QFETCH(QString, how);
        QFETCH(double, input);
        QFETCH(int, p);
        ServoValues v;
        v.SetServoAngle(180);
        v.SetServoCK(1500);
        v.SetServoDQ(1600);
        v.setLimits(800, 2200);
        if (how == QLatin1String("property"))
            v.SetServoDQ(int(input));
        else if (how == QLatin1String("slider"))
            v.barChange(input);
        else if (how == QLatin1String("box"))
            v.EditbarnumChange(input);
        else
            v.EditnumXDChange(input);
        QCOMPARE(v.GetServoDQ(), p);
        QCOMPARE(v.bar().value(), double(p));
        QCOMPARE(v.Editbarnum().value(), double(p));
        QCOMPARE(v.GetServoXD(), p - 1500);
        QCOMPARE(v.Editbarnum().minimum(), 800.0);
        QCOMPARE(v.Editbarnum().maximum(), 2200.0);
        QCOMPARE(v.bar().minimum(), 500.0);
        QCOMPARE(v.bar().maximum(), 2500.0);
        // The angle is measured on the full 500..2500 scale: P = 2200 gives (2200 - 1500) * 180 /
        // 2000 = 63. On a scale narrowed to the limits it would be 90.
        QCOMPARE(v.Editbarnum_JD().value(), ServoValues::pulseAngle(p, 180, 500, 2500));
    }

    // New limits pull P inside at once; limits taken away free the range again.
    void limitsChangeAtOnce()
    {
        ServoValues v;
        v.SetServoCK(1500);
        v.SetServoDQ(2400);
        v.setLimits(2200, 800); // either order
        QCOMPARE(v.GetServoDQ(), 2200);
        QCOMPARE(v.GetServoXD(), 700);
        // Widening the limits only permits larger values; the 2400 that was cut to 2200 is not
        // remembered, and P moves again only when written.
        v.setLimits(500, 2500);
        QCOMPARE(v.GetServoDQ(), 2200);
        v.SetServoDQ(2400);
        QCOMPARE(v.GetServoDQ(), 2400);
    }

    // D starts at 1500 although P - R is 1000. Setting the two ranges must not recompute it.
    void createdState()
    {
        ServoValues v;
        QCOMPARE(v.GetServoDQ(), 1500);
        QCOMPARE(v.GetServoCK(), 500);
        QCOMPARE(v.GetServoXD(), 1500); // not P - R until the start-up sequence sets it
        QCOMPARE(v.GetServoAngle(), 0);
        v.setPulseRange(500, 2500);
        v.setRelativeRange(-2500, 2500);
        QCOMPARE(v.GetServoXD(), 1500);
    }

    // D follows a change of P, not of R. With R moved from 500 to 2500, D stays at 1600 - 500 =
    // 1100, even when the same P is written again; only 1601 brings in the new R and gives -899.
    void referenceAloneLeavesD()
    {
        ServoValues v;
        v.SetServoDQ(1600);
        QCOMPARE(v.GetServoXD(), 1100);
        v.SetServoCK(3000);
        QCOMPARE(v.GetServoCK(), 2500);
        QCOMPARE(v.GetServoXD(), 1100);
        v.SetServoDQ(1600); // the same P: nothing changes
        QCOMPARE(v.GetServoXD(), 1100);
        v.SetServoDQ(1601);
        QCOMPARE(v.GetServoXD(), 1601 - 2500);
        v.SetServoCK(100);
        QCOMPARE(v.GetServoCK(), 500);
    }

    // Shown angles for P and D = P - R, rounded ties to even as the boxes show them.
    void angles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("p");
        QTest::addColumn<QString>("pulseAngle");
        QTest::addColumn<QString>("relativeAngle");
        QTest::newRow("180 bottom") << 180 << 1500 << 500 << "-90" << "-90";
        QTest::newRow("180 middle") << 180 << 500 << 1500 << "0" << "90";
        QTest::newRow("180 top") << 180 << 500 << 2500 << "90" << "180";
        QTest::newRow("180 tie") << 180 << 1500 << 1550 << "4" << "4";
        QTest::newRow("180 above tie") << 180 << 1500 << 1551 << "5" << "5";
        QTest::newRow("270 bottom") << 270 << 500 << 500 << "-135" << "0";
        QTest::newRow("270 top") << 270 << 1500 << 2500 << "135" << "135";
        QTest::newRow("270 just below middle") << 270 << 1500 << 1497 << "0" << "0";
        QTest::newRow("270 D -1000") << 270 << 2500 << 1500 << "0" << "-135";
        QTest::newRow("360 bottom") << 360 << 1500 << 500 << "-180" << "-180";
        QTest::newRow("360 top") << 360 << 500 << 2500 << "180" << "360";
        QTest::newRow("360 D -1000") << 360 << 2500 << 1500 << "0" << "-180";
        QTest::newRow("360 D -2000") << 360 << 2500 << 500 << "-180" << "-360";
        QTest::newRow("no mode yet") << 0 << 500 << 2000 << "0" << "0";
    }
    void angles()
    {
        QFETCH(int, mode);
        QFETCH(int, r);
        QFETCH(int, p);
        ServoValues v;
        v.SetServoAngle(mode);
        v.SetServoCK(r);
        // Writing the P already held recomputes nothing, so P is first put on another value. As P
        // is created at 1500, rows ending there need the detour through 1501.
        v.SetServoDQ(p == 1500 ? 1501 : 1500);
        v.SetServoDQ(p);
        QTEST(v.Editbarnum_JD().text(), "pulseAngle");
        QTEST(v.EditnumXD_JD().text(), "relativeAngle");
    }

    // The pulse angle spans half the mode on each side, as P lies at most 1000 from the middle.
    // The relative angle spans the whole mode, as D can reach 2000 either way.
    void angleBoxRanges()
    {
        ServoValues v;
        v.SetServoAngle(270);
        QCOMPARE(v.Editbarnum_JD().minimum(), -135.0);
        QCOMPARE(v.Editbarnum_JD().maximum(), 135.0);
        QCOMPARE(v.EditnumXD_JD().minimum(), -270.0);
        QCOMPARE(v.EditnumXD_JD().maximum(), 270.0);
        // A smaller mode holds the angles already shown within its range.
        v.SetServoCK(500);
        v.SetServoDQ(2500);
        QCOMPARE(v.EditnumXD_JD().value(), 270.0);
        // The narrower ranges take effect without a change of P: 135 is held at 90 and 270 at 180.
        v.SetServoAngle(180);
        QCOMPARE(v.Editbarnum_JD().value(), 90.0);
        QCOMPARE(v.EditnumXD_JD().value(), 180.0);
        // A nonsense mode gives usable ranges rather than reversed ones.
        v.SetServoAngle(-180);
        QCOMPARE(v.Editbarnum_JD().minimum(), -90.0);
        QCOMPARE(v.Editbarnum_JD().maximum(), 90.0);
        // INT_MIN has no positive counterpart in int, so turning it round by plain negation would
        // overflow. The write of P that follows makes the angles be computed under this mode.
        v.SetServoAngle(INT_MIN);
        v.SetServoDQ(600);
        QVERIFY(v.Editbarnum_JD().value() >= v.Editbarnum_JD().minimum());
    }

    // With R = 500, P = 2000 shows 500 * 180 / 2000 = 45 and 1500 * 180 / 2000 = 135. Going to 360
    // widens the ranges, so nothing is clamped and the old angles stay until P changes.
    void modeChangeWaitsForTheNextChange()
    {
        ServoValues v;
        v.SetServoAngle(180);
        v.SetServoDQ(2000); // D = 1500
        QCOMPARE(v.Editbarnum_JD().text(), "45");
        QCOMPARE(v.EditnumXD_JD().text(), "135");
        v.SetServoAngle(360);
        QCOMPARE(v.Editbarnum_JD().text(), "45");
        QCOMPARE(v.EditnumXD_JD().text(), "135");
        v.SetServoDQ(2001);
        QCOMPARE(v.Editbarnum_JD().text(), "90"); // 90.18
        QCOMPARE(v.EditnumXD_JD().text(), "270"); // 270.18
        v.SetServoCK(1000); // R alone: nothing is recomputed
        QCOMPARE(v.EditnumXD_JD().text(), "270");
        // Unless the angles are asked for now, as when the display is switched on.
        v.SetServoAngle(180);
        // The refresh uses D as stored, 1501, which gives 135.09. Had it taken P - R with the new
        // R of 1000, the relative angle would show 90.
        v.refreshAngles();
        QCOMPARE(v.Editbarnum_JD().text(), "45");
        QCOMPARE(v.EditnumXD_JD().text(), "135");
    }
};

// No application object is created, so these tests rely on results being there when a call
// returns, not on an event loop.
QTEST_APPLESS_MAIN(TestServoValues)
#include "tst_servovalues.moc"
