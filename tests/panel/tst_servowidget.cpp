/*
 * Drives TFServo widgets with simulated keys, mouse and wheel, and checks that a channel's pulse
 * P, its slider, its number boxes and the barChanged signal stay in step. Controls are found by
 * object name, so the tests depend on those names as much as on the public calls. The tests of
 * focus and mouse input put the servo on a shown panel and wait for its window before sending
 * events. Signal counts are running totals within a test, so a step added in the middle shifts the
 * later ones.
 */
#include "panel/colorpicker.h"
#include "panel/numberbox.h"
#include "ui/shapewidget.h"
#include "panel/tfservo.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

// Qt Test runs the private slots in the order they are declared, and a slot with a partner ending
// in _data once per row of it. Each run builds its own servo, so no state passes from one to the
// next.
class TestServoWidget final : public QObject
{
    Q_OBJECT

private:
    // The search goes through all descendants and matches both type and object name. A miss ends
    // the whole program through qFatal, so callers use the result without a null check. A part
    // that is built late must be asked for only after the call that shows it.
    template<typename T>
    static T *part(const TFServo &servo, const char *name)
    {
        T *p = servo.findChild<T *>(QLatin1StringView(name));
        if (!p)
            qFatal("no part %s", name);
        return p;
    }

    // Parts hidden at start are built when first shown: absent counts as hidden.
    static bool partShown(const TFServo &servo, const char *name)
    {
        // isHidden rather than isVisible: it asks about the part itself and not about its window,
        // so the answer also holds for a servo that was never shown.
        const auto *p = servo.findChild<QWidget *>(QLatin1StringView(name));
        return p && !p->isHidden();
    }

private slots:
    void pulseReachesSliderBoxesAndSignal()
    {
        QWidget panel;
        panel.resize(400, 300);
        auto *servo = new TFServo(&panel);
        servo->setTag(5);
        servo->move(10, 20);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The size of a channel outside move mode; the colour editor test expects the same size
        // back once the editor has closed.
        QCOMPARE(servo->size(), QSize(90, 67));
        QCOMPARE(part<QLabel>(*servo, "lab")->text(), "S5");

        auto *bar = part<QSlider>(*servo, "bar");
        auto *editbarnum = part<NumberBox>(*servo, "Editbarnum");
        auto *editnumXD = part<NumberBox>(*servo, "EditnumXD");
        QSignalSpy changed(servo, &TFServo::barChanged);

        // D = P - R. R is 500 at the start, so P = 1720 gives D = 1220 in the relative box. The
        // signal carries the tag, here 5, and not the pulse.
        servo->SetServoDQ(1720);
        QCOMPARE(bar->value(), 1720);
        QCOMPARE(editbarnum->text(), "1720");
        QCOMPARE(editnumXD->text(), "1220");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 5);
        // Setting the P it already has sends no signal. The new R is stored but D stays at 1220
        // until P next changes; the typed value below then gives 1802 - 600 = 1202.
        servo->SetServoDQ(1720);
        servo->SetServoCK(600); // R alone moves nothing
        QCOMPARE(changed.count(), 1);
        QCOMPARE(editnumXD->text(), "1220");

        // Typed into the pulse box: a tie rounds to even, the slider and D follow.
        editbarnum->setFocus();
        editbarnum->selectAll();
        // 1801.5 lies midway between 1801 and 1802 and becomes the even 1802. The selection made
        // before it lets the typed text replace the old text instead of joining it.
        QTest::keyClicks(editbarnum, QStringLiteral("1801.5"));
        QCOMPARE(changed.count(), 1); // nothing until the value is committed
        QTest::keyClick(editbarnum, Qt::Key_Return);
        QCOMPARE(servo->GetServoDQ(), 1802);
        QCOMPARE(bar->value(), 1802);
        QCOMPARE(editbarnum->text(), "1802");
        QCOMPARE(editnumXD->text(), "1202");
        QCOMPARE(changed.count(), 2);

        // The slider moved by the user.
        bar->setFocus();
        // Shift makes the step 1, so P goes from 1802 to 1803. With R still 600, D becomes 1203.
        QTest::keyClick(bar, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(servo->GetServoDQ(), 1803);
        QCOMPARE(editbarnum->text(), "1803");
        QCOMPARE(editnumXD->text(), "1203");
        QCOMPARE(changed.count(), 3);

        // A relative value beyond the end leaves P at the end and D matching it.
        servo->SetServoCK(2000);
        editnumXD->setFocus();
        editnumXD->selectAll();
        // The typed D is turned into P first: 800 + 2000 = 2800, which is held to 2500. D is then
        // worked out again from that P as 500, so the box does not keep the 800 that was typed.
        // The count grows by one for the whole exchange, as changing R sent nothing.
        QTest::keyClicks(editnumXD, QStringLiteral("800"));
        QTest::keyClick(editnumXD, Qt::Key_Return);
        QCOMPARE(bar->value(), 2500);
        QCOMPARE(editnumXD->text(), "500");
        QCOMPARE(changed.count(), 4);

        // Text that is no number is put back.
        editbarnum->setFocus();
        editbarnum->selectAll();
        // A lone minus sign can begin a number but is not one, so the commit restores P's text and
        // sends no signal.
        QTest::keyClicks(editbarnum, QStringLiteral("-"));
        QTest::keyClick(editbarnum, Qt::Key_Return);
        QCOMPARE(editbarnum->text(), "2500");
        QCOMPARE(changed.count(), 4);

        // A typed value beyond the range is clamped, not refused.
        QTest::keyClicks(editbarnum, QStringLiteral("-40"));
        QTest::keyClick(editbarnum, Qt::Key_Return);
        QCOMPARE(bar->value(), 500);
        QCOMPARE(editbarnum->text(), "500");
        QCOMPARE(editnumXD->text(), "-1500");
        QCOMPARE(changed.count(), 5);

        // The hooks of the reference positions carry the channel too.
        QSignalSpy labHook(servo, &TFServo::labDoubleClicked);
        QSignalSpy readHook(servo, &TFServo::editbarnumDoubleClicked);
        QTest::mouseDClick(part<QLabel>(*servo, "lab"), Qt::LeftButton);
        // The double click goes to the text box inside the number box, where a user's mouse would
        // land, and must still come out as the servo's own signal.
        QTest::mouseDClick(editbarnum->findChild<QLineEdit *>(), Qt::LeftButton);
        QCOMPARE(labHook.count(), 1);
        QCOMPARE(labHook.at(0).at(0).toInt(), 5);
        QCOMPARE(readHook.count(), 1);
        QCOMPARE(readHook.at(0).at(0).toInt(), 5);
    }

    // A wheel turned to scroll the panel over a channel must pass its controls by (left
    // unaccepted, so it travels on to the panel) and must not move the servo.
    void wheelPassesUnfocusedControls()
    {
        QWidget panel;
        auto *servo = new TFServo(&panel);
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        // With a control focused the wheel would step the channel, as the last part of this test
        // shows, so the focus has to be gone before the first turn.
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus(); // the window gave it to the first box
        QSignalSpy changed(servo, &TFServo::barChanged);
        // Sends one notch up straight to the control and returns whether it was taken. An event
        // starts out accepted, so false means that it was ignored on purpose.
        auto turn = [](QWidget *control) {
            const QPointF at = control->rect().center();
            QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(control, &wheel);
            return wheel.isAccepted();
        };

        for (const char *name : {"bar", "Editbarnum"}) {
            QVERIFY2(!turn(part<QWidget>(*servo, name)), name);
            QCOMPARE(servo->GetServoDQ(), 1500);
        }
        QCOMPARE(changed.count(), 0);

        auto *bar = part<QSlider>(*servo, "bar");
        // The same turn with the focus on the slider is taken and moves P. Only the direction is
        // checked here; the step sizes are in the rows of focusedChannelSteps.
        bar->setFocus();
        QVERIFY(turn(bar));
        QVERIFY(servo->GetServoDQ() > 1500);
        QCOMPARE(changed.count(), 1);
    }

    void createdStateAndAngleDisplay()
    {
        // No parent and no show(): the checks below are about the state that the constructor
        // leaves and about which parts are hidden, which needs no window.
        TFServo servo;
        QCOMPARE(part<QSlider>(servo, "bar")->value(), 1500);
        QCOMPARE(part<NumberBox>(servo, "Editbarnum")->text(), "1500");
        // The relative box starts at 1500 although P - R would be 1000. D is worked out when P
        // changes, as the 1050 for P = 1550 further down shows.
        QCOMPARE(part<NumberBox>(servo, "EditnumXD")->text(), "1500");
        QCOMPARE(servo.GetServoCK(), 500);
        QCOMPARE(servo.GetServoAngle(), 0);
        for (const char *hidden : {"setting", "colorlayout", "vDrag", "EditnumCK", "Editbarnum_JD", "EditnumXD_JD",
                                   "limitband", "setupmark"})
            QVERIFY2(!partShown(servo, hidden), hidden);

        // Over a range of 180 degrees one unit of pulse is 180 / 2000 = 0.09 degrees. P is
        // measured from the middle: (1550 - 1500) * 0.09 = 4.5, shown as the even 4. D is measured
        // from zero, so its 1050 gives 94.5.
        servo.SetServoAngle(180);
        servo.SetServoDQ(1550);
        auto *pulse = part<NumberBox>(servo, "Editbarnum");
        auto *relative = part<NumberBox>(servo, "EditnumXD");
        QVERIFY(!servo.GetServoShowJD());
        servo.SetServoShowJD(true);
        QVERIFY(servo.GetServoShowJD());
        // The angles of the values set while they were not shown.
        auto *pulseAngle = part<NumberBox>(servo, "Editbarnum_JD");
        auto *relativeAngle = part<NumberBox>(servo, "EditnumXD_JD");
        QCOMPARE(pulseAngle->text(), "4");
        QCOMPARE(relativeAngle->text(), "94"); // D = 1050 at 180 degrees: 94.5, to even
        QVERIFY(!pulseAngle->isHidden() && !relativeAngle->isHidden());
        QVERIFY(pulse->isHidden() && relative->isHidden());
        QVERIFY(!partShown(servo, "EditnumCK"));
        // They follow P while shown, and the pulse boxes come back with P's text.
        servo.SetServoDQ(2500);
        // (2500 - 1500) * 0.09 = 90, half of the 180 degree range, at the upper end of the pulse.
        QCOMPARE(pulseAngle->text(), "90");
        servo.SetServoShowJD(false);
        QVERIFY(!servo.GetServoShowJD());
        QVERIFY(pulseAngle->isHidden() && relativeAngle->isHidden());
        QVERIFY(!pulse->isHidden() && !relative->isHidden());
        QCOMPARE(pulse->text(), "2500");

        // The angles are shown, not typed.
        QVERIFY(pulseAngle->isReadOnly() && relativeAngle->isReadOnly());
        QVERIFY(!pulse->isReadOnly() && !relative->isReadOnly());
    }

    void focusedChannelSteps_data()
    {
        // Each row starts from P = 1500 and names the control that gets the focus, one key or one
        // wheel turn, and the P expected afterwards.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key"); // 0: the wheel instead
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("wheel"); // angle delta, 120 a notch
        QTest::addColumn<int>("p");
        const Qt::KeyboardModifiers none;
        QTest::newRow("slider, Right") << "bar" << int(Qt::Key_Right) << none << 0 << 1510;
        QTest::newRow("slider, Left") << "bar" << int(Qt::Key_Left) << none << 0 << 1490;
        QTest::newRow("slider, Shift+Up") << "bar" << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                          << 0 << 1501;
        QTest::newRow("slider, Page Down") << "bar" << int(Qt::Key_PageDown) << none << 0 << 1400;
        QTest::newRow("slider, wheel up") << "bar" << 0 << none << 120 << 1510;
        QTest::newRow("slider, Shift+wheel down")
            << "bar" << 0 << Qt::KeyboardModifiers(Qt::ShiftModifier) << -120 << 1499;
        // 60 is half of the 120 that make a notch, so no step is taken yet and no signal is
        // expected.
        QTest::newRow("slider, half a notch") << "bar" << 0 << none << 60 << 1500;
        QTest::newRow("pulse box, Up") << "Editbarnum" << int(Qt::Key_Up) << none << 0 << 1510;
        // In a number box Left and Right belong to the text, so P stays at 1500; on the slider the
        // same key is a step.
        QTest::newRow("pulse box, Right moves the cursor") << "Editbarnum" << int(Qt::Key_Right) << none << 0 << 1500;
        // -240 is two notches in one event: P falls by 2 * 10 to 1480, and the test expects a
        // single signal for both.
        QTest::newRow("pulse box, wheel down") << "Editbarnum" << 0 << none << -240 << 1480;
        QTest::newRow("relative box, Page Up") << "EditnumXD" << int(Qt::Key_PageUp) << none << 0 << 1600;
        // The step is 10 units of pulse even from the box that shows degrees, so P becomes 1490.
        QTest::newRow("angle box, Down") << "Editbarnum_JD" << int(Qt::Key_Down) << none << 0 << 1490;
    }

    // The wheel and the arrow keys step a focused channel by 10 µs (Shift: 1 µs), Page
    // Up and Down by 100 µs, through the slider as a drag does.
    void focusedChannelSteps()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, wheel);
        QFETCH(int, p);
        QWidget panel;
        auto *servo = new TFServo(&panel);
        servo->SetServoAngle(180);
        // The angle boxes exist and can take the focus only while angles are shown, so the display
        // is switched on for the rows that name one and stays off for the others.
        servo->SetServoShowJD(control.endsWith(QLatin1String("_JD")));
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        auto *target = part<QWidget>(*servo, control.toLatin1().constData());
        target->setFocus();
        // The focus may arrive only after events are handled, so this retries; a key or turn sent
        // earlier would meet a control without focus.
        QTRY_VERIFY(target->hasFocus());
        QSignalSpy changed(servo, &TFServo::barChanged);

        if (key != 0) {
            QTest::keyClick(target, Qt::Key(key), modifiers);
        } else {
            // A box's own text box is under the mouse.
            QWidget *under = target->findChild<QLineEdit *>() ? target->findChild<QLineEdit *>() : target;
            const QPointF at = under->rect().center();
            QWheelEvent turn(at, under->mapToGlobal(at), QPoint(), QPoint(0, wheel), Qt::NoButton, modifiers,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &turn);
        }
        QCOMPARE(servo->GetServoDQ(), p);
        QCOMPARE(part<QSlider>(*servo, "bar")->value(), p);
        // A step that leaves P at 1500 must be silent, and one that moves it must signal exactly
        // once, however many notches it held.
        QCOMPARE(changed.count(), p == 1500 ? 0 : 1);
    }

    // The mark shows while any control of the channel has the focus; steps stop at the
    // limits without a change to send.
    void focusMarkAndLimits()
    {
        QWidget panel;
        auto *servo = new TFServo(&panel);
        // A control outside the servo that can hold the focus. Without it the window would hand
        // the focus to a box of the servo and the mark would be on from the start.
        auto *other = new QLineEdit(&panel);
        other->move(0, 100);
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(!servo->focusMarked());
        auto *bar = part<QSlider>(*servo, "bar");
        bar->setFocus();
        QTRY_VERIFY(servo->focusMarked());
        part<NumberBox>(*servo, "EditnumXD")->setFocus();
        // Checked at once and without retrying: passing the focus between two controls of one
        // channel must leave the mark on.
        QVERIFY(servo->focusMarked());

        servo->setLimits(800, 2200);
        // Set before the spy exists, so this change is not counted. Page Up would reach 2250 and
        // stops at 2200, which is one change; Right would reach 2210 and stays at 2200, which is
        // none.
        servo->SetServoDQ(2150);
        QSignalSpy changed(servo, &TFServo::barChanged);
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_PageUp);
        QCOMPARE(servo->GetServoDQ(), 2200);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(servo->GetServoDQ(), 2200);
        QCOMPARE(changed.count(), 1);

        other->setFocus();
        QTRY_VERIFY(!servo->focusMarked());
    }

    // The face shows the channel's colour, ringed while one of its controls has the focus.
    void faceShowsTheColourAndTheFocusRing()
    {
        QWidget panel;
        panel.resize(200, 100);
        auto *servo = new TFServo(&panel);
        auto *other = new QLineEdit(&panel);
        other->move(0, 70);
        servo->SetServoColor(0xFF6495ED);
        panel.show();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // grab() paints the servo with its children anew on each call, so every reading shows the
        // current state. Points are in the servo's own coordinates.
        const auto pixel = [servo](QPoint at) { return servo->grab().toImage().pixel(at); };
        const QPoint face(45, 45); // between the boxes and the slider
        const QPoint edge(45, 0);
        QCOMPARE(pixel(face), 0xFF6495EDu);
        QCOMPARE(pixel(edge), 0xFF6495EDu);

        part<QSlider>(*servo, "bar")->setFocus();
        QTRY_VERIFY(servo->focusMarked());
        // The ring is drawn at the rim only: the edge takes the ring's colour while the face keeps
        // the channel's.
        QCOMPARE(pixel(edge), 0xFF1C7ED6u);
        QCOMPARE(pixel(face), 0xFF6495EDu);
        servo->SetServoColor(0xFFDDA0DD);
        QCOMPARE(pixel(face), 0xFFDDA0DDu);
        other->setFocus();
        QTRY_VERIFY(!servo->focusMarked());
        // The colour was changed while the ring was on, so the edge must come back in the new
        // colour and not in the one it had before.
        QCOMPARE(pixel(edge), 0xFFDDA0DDu);
    }

    void colourEditorAppliesTypedAndPickedColours()
    {
        QWidget panel;
        panel.resize(400, 300);
        auto *servo = new TFServo(&panel);
        servo->SetServoColor(0xFF6495ED);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        auto *lab = part<QLabel>(*servo, "lab");
        QVERIFY(!partShown(*servo, "setting"));
        servo->setMoveMode(true);
        auto *setting = part<ShapeWidget>(*servo, "setting");
        QVERIFY(!setting->isHidden());
        // The handle is drawn in the channel's colour inverted byte by byte, so that it stands
        // out: 0x64, 0x95, 0xED become 0x9B, 0x6A, 0x12. The label follows the same rule, checked
        // further down: 0xDDA0DD gives 0x225F22.
        QCOMPARE(setting->stroke().rgba(), 0xFF9B6A12u);

        QVERIFY(!servo->colorEditorOpen());
        QTest::mouseDClick(setting, Qt::LeftButton);
        QVERIFY(servo->colorEditorOpen());
        auto *colorlayout = part<QWidget>(*servo, "colorlayout");
        auto *edit1 = part<QLineEdit>(*servo, "Edit1");
        QVERIFY(colorlayout->isVisible());
        QVERIFY(servo->rect().contains(colorlayout->geometry())); // not clipped away
        QCOMPARE(edit1->text(), "Cornflowerblue");

        edit1->setFocus();
        edit1->selectAll();
        // A colour name may be typed with a leading "cla". The box then shows the plain name, and
        // the picker takes over the colour as well.
        QTest::keyClicks(edit1, QStringLiteral("claPlum"));
        QTest::keyClick(edit1, Qt::Key_Return);
        QCOMPARE(servo->GetServoColor(), 0xFFDDA0DDu);
        QCOMPARE(edit1->text(), "Plum");
        QCOMPARE(part<ColorPicker>(*servo, "ColorPanel1")->color(), 0xFFDDA0DDu);
        QCOMPARE(lab->palette().color(QPalette::WindowText).rgba(), 0xFF225F22u);
        QCOMPARE(setting->stroke().rgba(), 0xFF225F22u);

        // A text that is not a colour changes nothing.
        edit1->selectAll();
        // G is no hexadecimal digit, so the text has the shape of a colour but does not read as
        // one.
        QTest::keyClicks(edit1, QStringLiteral("#12345G"));
        QTest::keyClick(edit1, Qt::Key_Return);
        QCOMPARE(servo->GetServoColor(), 0xFFDDA0DDu);

        // White picked by dragging past the field's top-left corner: label and handle
        // turn black.
        auto *picker = part<ColorPicker>(*servo, "ColorPanel1");
        QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(5, 5));
        // Built by hand so that the left button counts as held during the move, which makes it a
        // drag. The point (-3, -3) lies outside the picker and must be held to its corner, where
        // the colour is white.
        QMouseEvent beyond(QEvent::MouseMove, QPointF(-3, -3), picker->mapToGlobal(QPointF(-3, -3)), Qt::NoButton,
                           Qt::LeftButton, {});
        QApplication::sendEvent(picker, &beyond);
        QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(servo->GetServoColor(), 0xFFFFFFFFu);
        QCOMPARE(edit1->text(), "White");
        QCOMPARE(lab->palette().color(QPalette::WindowText).rgba(), 0xFF000000u);
        QCOMPARE(setting->stroke().rgba(), 0xFF000000u);

        // Leaving move mode closes the editor and gives the widget its size back.
        servo->setMoveMode(false);
        QVERIFY(colorlayout->isHidden());
        QVERIFY(setting->isHidden());
        // The editor had to fit inside the servo's own rectangle, so the servo grows while it is
        // open; the size must return to that of a plain channel.
        QCOMPARE(servo->size(), QSize(90, 67));
    }

    void dragMovesOnlyInMoveMode()
    {
        QWidget panel;
        panel.resize(400, 300);
        auto *servo = new TFServo(&panel);
        servo->move(50, 40);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *face = part<QWidget>(*servo, "pDialogs");
        const QPoint grip(45, 45);

        // A press, a move half way, a move to the end and a release. The servo must end up moved
        // by the full distance once; adding up the offsets of both moves would carry it too far.
        auto drag = [&](QPoint by, Qt::MouseButton button) {
            QTest::mousePress(face, button, {}, grip);
            QMouseEvent move(QEvent::MouseMove, QPointF(grip + by / 2), face->mapToGlobal(QPointF(grip + by / 2)),
                             Qt::NoButton, button, {});
            QApplication::sendEvent(face, &move);
            QMouseEvent last(QEvent::MouseMove, QPointF(grip + by), face->mapToGlobal(QPointF(grip + by)),
                             Qt::NoButton, button, {});
            QApplication::sendEvent(face, &last);
            QTest::mouseRelease(face, button, {}, grip + by);
        };

        drag(QPoint(30, 20), Qt::LeftButton);
        QCOMPARE(servo->pos(), QPoint(50, 40));

        servo->setMoveMode(true);
        // A press and release with no move between them must leave the servo where it is.
        QTest::mouseClick(face, Qt::LeftButton, {}, grip);
        QCOMPARE(servo->pos(), QPoint(50, 40));

        QTest::mousePress(face, Qt::LeftButton, {}, grip);
        QVERIFY(servo->isDragging());
        // The press alone brings up the outline. Its geometry equals the servo's place in the
        // panel, so it lies in the panel's coordinates and can be drawn beyond the servo's own
        // edges.
        auto *outline = panel.findChild<ShapeWidget *>(QStringLiteral("vDrag"));
        QVERIFY(outline && outline->isVisible());
        QCOMPARE(outline->geometry(), QRect(50, 40, 90, 67));
        QTest::mouseRelease(face, Qt::LeftButton, {}, grip);

        drag(QPoint(130, 90), Qt::LeftButton); // well past the widget's own bounds
        // From (50, 40) by (130, 90) gives (180, 130). The distance is larger than the 90 by 67 of
        // the widget, so the drag must go on after the mouse has left it.
        QCOMPARE(servo->pos(), QPoint(180, 130));
        QVERIFY(!servo->isDragging());
        // After the drag the outline is looked up under the servo itself, so it has to be a
        // descendant of it at that point and not only of the panel.
        QVERIFY(servo->findChild<ShapeWidget *>(QStringLiteral("vDrag"))->isHidden());

        // Another button neither drags nor replays the last drag's offset.
        drag(QPoint(30, 20), Qt::RightButton);
        QCOMPARE(servo->pos(), QPoint(180, 130));
    }
};

QTEST_MAIN(TestServoWidget)
#include "tst_servowidget.moc"
