/*
 * Tests the about frame and the cube that turns in it. The frame tests build a LayerWindow, open
 * the frame on its layer with ShowAbout and close it with btExitClick. There is one current frame
 * for the whole program, so a test may start only when the frame of the test before it is gone.
 * The angle and projection tests call AboutCube's static functions with chosen times and angles
 * and need no window.
 */
#include "support/layerwindow.h"
#include "update/aboutcube.h"
#include "update/tsvformabout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QPointer>
#include <QTest>

class TestAbout final : public QObject
{
    Q_OBJECT

    static void moveMouse(QWidget *w, QPointF pos)
    {
        // Sent straight to the widget, so the result doesn't depend on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }

private slots:
    void init()
    {
        // Runs before each test and keeps the event loop going until the last frame is gone; some
        // tests close theirs without waiting.
        QTRY_VERIFY(!TsvFormAbout::CurrentAbout());
    }

    void opensOnceClosesOpensAgain()
    {
        LayerWindow w;
        // A QPointer turns null when its object is destroyed, which is how the deletion is seen
        // below.
        QPointer<TsvFormAbout> first = ShowAbout(w.layer);
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->dialogs()->size(), QSize(425, 395));
        // While a frame is open, a second call returns null and the first stays current.
        QVERIFY(!ShowAbout(w.layer));
        QCOMPARE(TsvFormAbout::CurrentAbout(), first.data());

        // The close cross frees it at once: no close timer to wait for.
        first->btExitClick();
        QVERIFY(!TsvFormAbout::CurrentAbout());
        QVERIFY(!first->isVisible());
        QPointer<TsvFormAbout> second = ShowAbout(w.layer);
        QVERIFY(second);
        // The old frame may still exist here, closed and waiting for deletion; the second must be
        // another object.
        QVERIFY(second != first || first.isNull());
        QTRY_VERIFY(!first);
        second->btExitClick();
        QTRY_VERIFY(!second);
    }

    // The program's version shows under its name, whole, inside the panel.
    void showsTheVersion()
    {
        LayerWindow w;
        QPointer<TsvFormAbout> about = ShowAbout(w.layer);
        QLabel *version = about->versionLabel();
        QVERIFY(version->isVisible());
        QCOMPARE(version->text(), QStringLiteral("V" KORVAND_VERSION));
        QVERIFY(QRegularExpression(QStringLiteral("^V\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version->text()).hasMatch());
        // A wider text would be cut off by the label.
        QVERIFY(version->fontMetrics().horizontalAdvance(version->text()) <= version->width());
        // Moved into the panel's coordinates, because contains() needs both rectangles in the same
        // system.
        const QRect inPanel(version->mapTo(about->dialogs(), QPoint()), version->size());
        QVERIFY(about->dialogs()->rect().contains(inPanel));
        about->btExitClick();
        QTRY_VERIFY(!about);
    }

    // No repaints while nobody can see it.
    void turnsOnlyWhileShown()
    {
        LayerWindow w;
        QPointer<TsvFormAbout> about = ShowAbout(w.layer);
        QVERIFY(about->animating());
        w.main.hide();
        QVERIFY(!about->animating());
        w.main.show();
        QTRY_VERIFY(about->animating());
        about->btExitClick();
        QTRY_VERIFY(!about);
    }

    void turnsRedUnderTheMouse()
    {
        LayerWindow w;
        TsvFormAbout *about = ShowAbout(w.layer);
        QWidget *scene = about->scene();
        // The area where the cube is expected. The uneven top and bottom insets put its centre 15
        // pixels above the scene's middle. paintsTheScene uses the same numbers, so both change
        // together.
        const QRectF box = QRectF(scene->rect()).adjusted(90, 70, -90, -100);
        moveMouse(scene, box.center());
        QVERIFY(about->cubeHovered());
        // The hover flag flips at once, but the colour fades, so its end value is waited for.
        QTRY_COMPARE(about->redness(), 1.0);
        moveMouse(scene, QPointF(2, 2));
        QVERIFY(!about->cubeHovered());
        QTRY_COMPARE(about->redness(), 0.0);
        about->btExitClick();
    }

    void paintsTheScene()
    {
        LayerWindow w;
        TsvFormAbout *about = ShowAbout(w.layer);
        const QImage image = about->scene()->grab().toImage();
        const QRectF box = QRectF(about->scene()->rect()).adjusted(90, 70, -90, -100);
        const QColor middle = image.pixelColor(box.center().toPoint());
        // The cube's tomato-red face, lit.
        QVERIFY2(middle.red() > 120 && middle.red() > 2 * middle.blue(), qPrintable(middle.name()));
        about->btExitClick();
    }

    void turn_data()
    {
        // A cycle is 4 seconds out and 4 seconds back, so 10000 ms is 2000 ms into the second
        // cycle, again 180 degrees.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qreal>("angle");
        QTest::newRow("start") << qint64(0) << 0.0;
        QTest::newRow("half way out") << qint64(2000) << 180.0;
        QTest::newRow("full turn") << qint64(4000) << 360.0;
        QTest::newRow("half way back") << qint64(6000) << 180.0;
        QTest::newRow("back at the start") << qint64(8000) << 0.0;
        QTest::newRow("second cycle") << qint64(10000) << 180.0;
    }
    void turn()
    {
        QFETCH(qint64, ms);
        QFETCH(qreal, angle);
        QVERIFY(qAbs(AboutCube::angleAt(ms) - angle) < 1e-6);
    }

    void turnEasesInAndOut()
    {
        // Slow at both ends of each way, fast in the middle.
        const qreal start = AboutCube::angleAt(200);
        // At an even speed, 200 ms would turn 360 * 200 / 4000 = 18 degrees. Under 5 at the ends
        // and over 30 in the middle therefore prove the easing.
        const qreal middle = AboutCube::angleAt(2100) - AboutCube::angleAt(1900);
        const qreal end = 360 - AboutCube::angleAt(3800);
        QVERIFY(start < 5);
        QVERIFY(end < 5);
        QVERIFY(middle > 30);
        // Below the first angle, so the first comparison holds; after that the angle may not fall
        // on the way out.
        qreal last = -1;
        for (qint64 t = 0; t <= 4000; t += 100) {
            QVERIFY(AboutCube::angleAt(t) >= last);
            last = AboutCube::angleAt(t);
        }
    }

    void projectsTheFacesTowardsTheViewer()
    {
        const QRectF box(0, 0, 200, 200);
        for (qreal a = 0; a < 360; a += 15) {
            const auto faces = AboutCube::project(a, box);
            // The top (the camera looks down) and one or two sides.
            QVERIFY(faces.size() >= 2 && faces.size() <= 3);
            QVERIFY(AboutCube::contains(faces, box.center()));
            QVERIFY(!AboutCube::contains(faces, QPointF(1, 1)));
            for (const auto &f : faces) {
                QVERIFY(f.light > 0 && f.light <= 1);
                // No face may reach outside the box at any of the 24 angles tried.
                QVERIFY(box.contains(f.polygon.boundingRect()));
            }
        }
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
