#include "ui/closecross.h"
#include "ui/dialogframe.h"
#include "support/layerwindow.h"
#include "ui/messagelayer.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// A plain dialog frame, as a tool dialog would be, with a button inside its panel.
class ProbeFrame final : public DialogFrame
{
    Q_OBJECT

public:
    explicit ProbeFrame(MessageLayer *layer)
        : DialogFrame(layer, QStringLiteral("ProbeFrame"), Look{QSize(300, 200)})
    {
        okButton = new QPushButton(QStringLiteral("OK"), pDialogs);
        okButton->setGeometry(200, 160, 80, 28);
        connect(okButton, &QPushButton::clicked, this, &ProbeFrame::btExitClick);
    }
    QPushButton *okButton = nullptr;
};

// A second class, to show that "once" holds per class, not overall.
class OtherFrame final : public DialogFrame
{
    Q_OBJECT

public:
    explicit OtherFrame(MessageLayer *layer)
        : DialogFrame(layer, QStringLiteral("OtherFrame"), Look{QSize(200, 100)})
    {
    }
};

class TestDialogFrame final : public QObject
{
    Q_OBJECT

    using Window = LayerWindow;

private slots:
    void opensOncePerClassAndGoesByItsTimer()
    {
        Window w;
        QPointer<ProbeFrame> frame = DialogFrame::showOnce<ProbeFrame>(w.layer);
        QVERIFY(frame);
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->size(), w.main.size());
        QCOMPARE(DialogFrame::current<ProbeFrame>(), frame.data());
        QVERIFY(w.layer->isVisible());

        QCOMPARE(DialogFrame::showOnce<ProbeFrame>(w.layer), nullptr);
        QPointer<OtherFrame> other = DialogFrame::showOnce<OtherFrame>(w.layer);
        QVERIFY(other); // a different class opens on top
        QVERIFY(other->geometry() == frame->geometry());

        QTest::mouseClick(frame->okButton, Qt::LeftButton);
        // Still there: never destroyed inside the handler that closes it.
        QVERIFY(frame);
        QVERIFY(frame->isClosing());
        QCOMPARE(DialogFrame::showOnce<ProbeFrame>(w.layer), nullptr);
        QTRY_VERIFY(!frame);
        QCOMPARE(DialogFrame::current<ProbeFrame>(), nullptr);

        other->btExitClick();
        QTRY_VERIFY(!other);
        QTRY_VERIFY(!w.layer->isVisible());

        QPointer<ProbeFrame> again = DialogFrame::showOnce<ProbeFrame>(w.layer);
        QVERIFY(again);
        QVERIFY(!again->isClosing());
    }

    void closeCrossClosesAndAFrameDestroyedWithItsWindowIsForgotten()
    {
        {
            Window w;
            QPointer<ProbeFrame> frame = DialogFrame::showOnce<ProbeFrame>(w.layer);
            QVERIFY(frame->closeStrip()->isVisible());
            const QRect panel = frame->dialogs()->geometry();
            const QRect cross = frame->closeStrip()->geometry();
            // The cross overhangs the panel's top right corner by 10 either way.
            QCOMPARE(cross.right(), panel.right() + 10);
            QCOMPARE(cross.top(), panel.top() - 10);
            QTest::mouseClick(frame->closeCross(), Qt::LeftButton);
            QTRY_VERIFY(!frame);
            QVERIFY(DialogFrame::showOnce<ProbeFrame>(w.layer)); // left open as the window goes
        }
        Window w;
        QVERIFY(DialogFrame::showOnce<ProbeFrame>(w.layer));
    }

    void dragMovesTheOutlineThenThePanel()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        ProbeFrame *frame = DialogFrame::showOnce<ProbeFrame>(w.layer);
        QWidget *panel = frame->dialogs();
        const QPoint start = panel->pos();
        QCOMPARE(start, QPoint(250, 200));

        QWindow *win = w.main.windowHandle();
        const QPoint grab = start + QPoint(20, 20); // a free spot of the panel
        QTest::mousePress(win, Qt::LeftButton, {}, grab);
        QVERIFY(frame->dragging());
        QVERIFY(frame->dragOutline()->isVisible());
        QTest::mouseMove(win, grab + QPoint(30, 10));
        QTest::mouseMove(win, grab + QPoint(50, -40));
        QCOMPARE(frame->dragOutline()->pos(), start + QPoint(50, -40));
        QCOMPARE(panel->pos(), start); // the panel waits for the release
        QTest::mouseRelease(win, Qt::LeftButton, {}, grab + QPoint(50, -40));
        QVERIFY(!frame->dragging());
        QVERIFY(!frame->dragOutline()->isVisible());
        QCOMPARE(panel->pos(), start + QPoint(50, -40));
        QCOMPARE(frame->closeStrip()->geometry().top(), panel->y() - 10);

        // A press on a control inside the panel is the control's, not a drag.
        QTest::mousePress(win, Qt::LeftButton, {}, frame->okButton->mapTo(&w.main, QPoint(5, 5)));
        QVERIFY(!frame->dragging());
        QTest::mouseRelease(win, Qt::LeftButton, {}, frame->okButton->mapTo(&w.main, QPoint(5, 5)));
        QTRY_VERIFY(!DialogFrame::current<ProbeFrame>());
    }

    void resizingCentresAndShrinksButNeverGrows()
    {
        Window w;
        ProbeFrame *frame = DialogFrame::showOnce<ProbeFrame>(w.layer);
        QWidget *panel = frame->dialogs();
        panel->move(10, 10); // as a drag leaves it
        w.main.resize(700, 500);
        QTRY_COMPARE(frame->size(), QSize(700, 500));
        QCOMPARE(panel->geometry(), QRect(200, 150, 300, 200));

        w.main.resize(250, 500);
        QTRY_COMPARE(frame->width(), 250);
        QCOMPARE(panel->width(), 240);
        QCOMPARE(panel->x(), 5);
        w.main.resize(800, 600);
        QTRY_COMPARE(frame->width(), 800);
        QCOMPARE(panel->width(), 240);
        QCOMPARE(panel->x(), 280);
    }

    // Escape presses the close cross of a frame without a cancel button; no other key
    // closes it. A close always starts in the key's own handler (the frame counts as
    // closing at once and goes by its timer), so a frame not closing after the key
    // never will, and one closing is waited for until it has gone.
    void keys_data()
    {
        QTest::addColumn<QEvent::Type>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("release 137") << QEvent::KeyRelease << 137 << true << false;
        QTest::newRow("release A") << QEvent::KeyRelease << int(Qt::Key_A) << false << false;
        // Presses stop at the frame, so nothing beneath it acts on them.
        QTest::newRow("press A") << QEvent::KeyPress << int(Qt::Key_A) << true << false;
        QTest::newRow("press Enter without a default button")
            << QEvent::KeyPress << int(Qt::Key_Return) << true << false;
        QTest::newRow("release Escape") << QEvent::KeyRelease << int(Qt::Key_Escape) << false << false;
        QTest::newRow("press Escape") << QEvent::KeyPress << int(Qt::Key_Escape) << true << true;
    }

    void keys()
    {
        QFETCH(QEvent::Type, type);
        QFETCH(int, key);
        QFETCH(bool, consumed);
        QFETCH(bool, closes);
        Window w;
        QPointer<ProbeFrame> frame = DialogFrame::showOnce<ProbeFrame>(w.layer);
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
        QCOMPARE(event.isAccepted(), consumed);
        QCOMPARE(frame->isClosing(), closes);
        if (closes) {
            QTRY_VERIFY(!frame);
            QCOMPARE(DialogFrame::current<ProbeFrame>(), nullptr);
        } else {
            QCOMPARE(DialogFrame::current<ProbeFrame>(), frame.data());
            frame->btExitClick();
            QTRY_VERIFY(!frame);
        }
    }

    void keysDoNotReachTheWindowBeneath()
    {
        Window w;
        auto *edit = new QLineEdit(&w.main);
        edit->setGeometry(10, 10, 200, 24);
        edit->show();
        QVERIFY(QTest::qWaitForWindowActive(&w.main));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QPointer<ProbeFrame> frame = DialogFrame::showOnce<ProbeFrame>(w.layer);
        QVERIFY(!edit->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QCOMPARE(edit->text(), QString());
        frame->btExitClick();
        QTRY_VERIFY(!frame);
        QVERIFY(edit->hasFocus());
    }

    void closeCrossBrightensUnderTheMouse()
    {
        Window w;
        ProbeFrame *frame = DialogFrame::showOnce<ProbeFrame>(w.layer);
        CloseCross *cross = frame->closeCross();
        QCOMPARE(cross->opacity(), 0.5);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(cross, &enter);
        QTRY_COMPARE(cross->opacity(), 1.0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(cross, &leave);
        QTRY_COMPARE(cross->opacity(), 0.5);
    }
};

QTEST_MAIN(TestDialogFrame)
#include "tst_dialogframe.moc"
