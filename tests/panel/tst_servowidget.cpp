#include "panel/colorpicker.h"
#include "panel/numberbox.h"
#include "ui/shapewidget.h"
#include "panel/tfservo.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

class TestServoWidget final : public QObject
{
    Q_OBJECT

private:
    template<typename T>
    static T *part(const TFServo &servo, const char *name)
    {
        T *p = servo.findChild<T *>(QLatin1StringView(name));
        if (!p)
            qFatal("no part %s", name);
        return p;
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
        QCOMPARE(servo->size(), QSize(90, 67));
        QCOMPARE(part<QLabel>(*servo, "lab")->text(), "S5");

        auto *bar = part<QSlider>(*servo, "bar");
        auto *editbarnum = part<NumberBox>(*servo, "Editbarnum");
        auto *editnumXD = part<NumberBox>(*servo, "EditnumXD");
        QSignalSpy changed(servo, &TFServo::barChanged);

        servo->SetServoDQ(1720);
        QCOMPARE(bar->value(), 1720);
        QCOMPARE(editbarnum->text(), "1720");
        QCOMPARE(editnumXD->text(), "1220");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 5);
        servo->SetServoDQ(1720);
        servo->SetServoCK(600); // R alone moves nothing
        QCOMPARE(changed.count(), 1);
        QCOMPARE(editnumXD->text(), "1220");

        // Typed into the pulse box: a tie rounds to even, the slider and D follow.
        editbarnum->setFocus();
        editbarnum->selectAll();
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
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(servo->GetServoDQ(), 1803);
        QCOMPARE(editbarnum->text(), "1803");
        QCOMPARE(editnumXD->text(), "1203");
        QCOMPARE(changed.count(), 3);

        // A relative value beyond the end leaves P at the end and D matching it.
        servo->SetServoCK(2000);
        editnumXD->setFocus();
        editnumXD->selectAll();
        QTest::keyClicks(editnumXD, QStringLiteral("800"));
        QTest::keyClick(editnumXD, Qt::Key_Return);
        QCOMPARE(bar->value(), 2500);
        QCOMPARE(editnumXD->text(), "500");
        QCOMPARE(changed.count(), 4);

        // Text that is no number is put back.
        editbarnum->setFocus();
        editbarnum->selectAll();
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
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus(); // the window gave it to the first box
        QSignalSpy changed(servo, &TFServo::barChanged);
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
        bar->setFocus();
        QVERIFY(turn(bar));
        QVERIFY(servo->GetServoDQ() > 1500);
        QCOMPARE(changed.count(), 1);
    }

    void createdStateAndAngleDisplay()
    {
        TFServo servo;
        QCOMPARE(part<QSlider>(servo, "bar")->value(), 1500);
        QCOMPARE(part<NumberBox>(servo, "Editbarnum")->text(), "1500");
        QCOMPARE(part<NumberBox>(servo, "EditnumXD")->text(), "1500");
        QCOMPARE(servo.GetServoCK(), 500);
        QCOMPARE(servo.GetServoAngle(), 0);
        for (const char *hidden : {"setting", "colorlayout", "vDrag", "EditnumCK"})
            QVERIFY2(part<QWidget>(servo, hidden)->isHidden(), hidden);

        servo.SetServoAngle(180);
        servo.SetServoDQ(1550);
        auto *pulse = part<NumberBox>(servo, "Editbarnum");
        auto *pulseAngle = part<NumberBox>(servo, "Editbarnum_JD");
        auto *relative = part<NumberBox>(servo, "EditnumXD");
        auto *relativeAngle = part<NumberBox>(servo, "EditnumXD_JD");
        QCOMPARE(pulseAngle->text(), "4");
        QVERIFY(!servo.GetServoShowJD());
        QVERIFY(pulseAngle->isHidden() && relativeAngle->isHidden());
        servo.SetServoShowJD(true);
        QVERIFY(servo.GetServoShowJD());
        QVERIFY(!pulseAngle->isHidden() && !relativeAngle->isHidden());
        QVERIFY(pulse->isHidden() && relative->isHidden());
        QVERIFY(part<NumberBox>(servo, "EditnumCK")->isHidden());
    }

    void colourEditorAppliesTypedAndPickedColours()
    {
        QWidget panel;
        panel.resize(400, 300);
        auto *servo = new TFServo(&panel);
        servo->SetServoColor(0xFF6495ED);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        auto *setting = part<ShapeWidget>(*servo, "setting");
        auto *colorlayout = part<QWidget>(*servo, "colorlayout");
        auto *edit1 = part<QLineEdit>(*servo, "Edit1");
        auto *lab = part<QLabel>(*servo, "lab");
        QVERIFY(setting->isHidden());
        servo->setMoveMode(true);
        QVERIFY(!setting->isHidden());
        QCOMPARE(setting->stroke().rgba(), 0xFF9B6A12u);

        QTest::mouseDClick(setting, Qt::LeftButton);
        QVERIFY(colorlayout->isVisible());
        QVERIFY(servo->rect().contains(colorlayout->geometry())); // not clipped away
        QCOMPARE(edit1->text(), "Cornflowerblue");

        edit1->setFocus();
        edit1->selectAll();
        QTest::keyClicks(edit1, QStringLiteral("claPlum"));
        QTest::keyClick(edit1, Qt::Key_Return);
        QCOMPARE(servo->GetServoColor(), 0xFFDDA0DDu);
        QCOMPARE(edit1->text(), "Plum");
        QCOMPARE(part<ColorPicker>(*servo, "ColorPanel1")->color(), 0xFFDDA0DDu);
        QCOMPARE(lab->palette().color(QPalette::WindowText).rgba(), 0xFF225F22u);
        QCOMPARE(setting->stroke().rgba(), 0xFF225F22u);

        // A text that is not a colour changes nothing.
        edit1->selectAll();
        QTest::keyClicks(edit1, QStringLiteral("#12345G"));
        QTest::keyClick(edit1, Qt::Key_Return);
        QCOMPARE(servo->GetServoColor(), 0xFFDDA0DDu);

        // White picked by dragging past the field's top-left corner: label and handle
        // turn black.
        auto *picker = part<ColorPicker>(*servo, "ColorPanel1");
        QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(5, 5));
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
        QTest::mouseClick(face, Qt::LeftButton, {}, grip);
        QCOMPARE(servo->pos(), QPoint(50, 40));

        QTest::mousePress(face, Qt::LeftButton, {}, grip);
        QVERIFY(servo->isDragging());
        auto *outline = panel.findChild<ShapeWidget *>(QStringLiteral("vDrag"));
        QVERIFY(outline && outline->isVisible());
        QCOMPARE(outline->geometry(), QRect(50, 40, 90, 67));
        QTest::mouseRelease(face, Qt::LeftButton, {}, grip);

        drag(QPoint(130, 90), Qt::LeftButton); // well past the widget's own bounds
        QCOMPARE(servo->pos(), QPoint(180, 130));
        QVERIFY(!servo->isDragging());
        QVERIFY(servo->findChild<ShapeWidget *>(QStringLiteral("vDrag"))->isHidden());

        // Another button neither drags nor replays the last drag's offset.
        drag(QPoint(30, 20), Qt::RightButton);
        QCOMPARE(servo->pos(), QPoint(180, 130));
    }
};

QTEST_MAIN(TestServoWidget)
#include "tst_servowidget.moc"
