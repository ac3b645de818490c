/*
 * Drives a ServoPanel with 32 channels and checks what it shows, what it stores and, above all,
 * what it would send. Each test builds its own Fixture, which wires the panel's frames straight to
 * a recorder and its moves through a LiveThrottle that paces them. A DonotSend flag shared by the
 * test and the panel holds sending back while sliders are moved in bulk. Since moves leave later
 * than the change that caused them, tests wait for an expected text, then call settled() before
 * they compare everything that was sent.
 */
#include "panel/panellayouts.h"
#include "panel/panelstate.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "link/livethrottle.h"
#include "link/protocol.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The surface's colour in move mode, opaque so that it can be compared with a pixel of the grabbed
// image.
const QColor kPlum = QColor::fromRgba(0xFFDDA0DD);

// Everything the panel sends, its frames and its moves as the link paces them.
class Sent final : public QObject
{
    Q_OBJECT
signals:
    void text(const QString &text);
};

// A panel with its 32 channels as the program creates them, and what it sent. Moves go
// through the live throttle as they do on the link's thread.
struct Fixture
{
    // Members are built in this order and destroyed in reverse: the panel and the hold scope refer
    // to donotsend, so it must come before them and outlive them.
    DonotSend donotsend;
    // Engaged while the test itself holds sending back; emptying it ends the scope.
    std::optional<DonotSend::Scope> quiet;
    ServoPanel panel{donotsend};
    Sent out;
    // The callback given here turns the paced pulses into the live command text and passes it to
    // the recorder, so moves and frames end up in one list in the order they went out.
    LiveThrottle throttle{{nullptr,
                           [this](const QList<std::pair<int, int>> &pulses) { emit out.text(Protocol::livePose(pulses)); },
                           nullptr}};

    // Asking twice for the same state changes nothing, so a row can pass its flag straight in
    // without creating a second scope.
    void hold(bool on)
    {
        if (!on)
            quiet.reset();
        else if (!quiet)
            quiet.emplace(donotsend);
    }
    // Needs "out" to exist, so it stands after it; as a member it also listens before the
    // constructor's body runs, and no text can be missed.
    QSignalSpy sent{&out, &Sent::text};

    explicit Fixture(const QList<int> &hiddenAtStart = {})
    {
        // The channels are created before the signals are connected, so nothing emitted during
        // creation reaches the recorder.
        panel.CreateServos(32, 500, 2500, hiddenAtStart);
        QObject::connect(&panel, &ServoPanel::sendRequested, &out, &Sent::text);
        // A move is not recorded here but handed to the throttle, which decides when it goes out
        // and which value it has by then.
        QObject::connect(&panel, &ServoPanel::moveRequested, &throttle,
                         [this](int channel, int pulse) { throttle.move(channel, pulse); });
        QObject::connect(&panel, &ServoPanel::poseRequested, &throttle,
                         [this](const QList<std::pair<int, int>> &pulses) { throttle.pose(pulses); });
        // Lets the panel answer liveSendPending() with the throttle's state in view; settled()
        // relies on that answer to know when waiting is over.
        panel.setMovesPending([this] { return throttle.isArmed(); });
        // A move that already waits for its tick must not slip out after a hold begins, so the
        // start of a hold empties the throttle.
        donotsend.setOnHold([this] { throttle.clear(); });
    }

    // Copies the recorded texts, oldest first, so that a whole run can be compared with one list.
    QStringList texts() const
    {
        QStringList out;
        for (const QList<QVariant> &args : sent)
            out << args.at(0).toString();
        return out;
    }
    // Gives an empty string while nothing has been sent, which lets QTRY_COMPARE poll it from the
    // start.
    QString lastText() const { return sent.isEmpty() ? QString() : sent.last().at(0).toString(); }

    template<typename T = QWidget>
    T *part(const char *name) const
    {
        // Ends the program when the part is missing: QVERIFY returns without a value and so cannot
        // be used in a function that returns a pointer, and the callers use the result unchecked.
        T *p = panel.findChild<T *>(QLatin1StringView(name));
        if (!p)
            qFatal("no part %s", name);
        return p;
    }
    QCheckBox *box(const QString &name) const { return part<QCheckBox>(name.toLatin1().constData()); }

    // The default width of 1000 is what the positions of the buttons and the visibility boxes are
    // checked against.
    void showPanel(QSize size = QSize(1000, 400))
    {
        panel.resize(size);
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel))
            qFatal("panel not exposed");
    }
    // Takes panel coordinates and paints the panel into an image, so it sees channels, surface and
    // picture as they lie over each other.
    QColor pixel(QPoint at) { return panel.grab().toImage().pixelColor(at); }
};

// Waits until any live send that is due has gone out (or been held back at its tick);
// after that nothing is left that could send on its own.
bool settled(const ServoPanel &panel)
{
    // Gives false if something is still pending after five seconds, so callers wrap it in QVERIFY.
    return QTest::qWaitFor([&] { return !panel.liveSendPending(); }, 5000);
}

} // namespace

class TestServoPanel final : public QObject
{
    Q_OBJECT

private slots:
    void createsTheChannels()
    {
        Fixture f;
        f.panel.CreateServos(32, 500, 2500); // a second call creates nothing
        QCOMPARE(f.panel.findChildren<TFServo *>().size(), 32);

        QCOMPARE(f.panel.servo(1)->objectName(), "Servo1");
        // The first and last places fit eight columns 100 apart and four rows 87 apart: 10 + 7 *
        // 100 = 710 and 20 + 3 * 87 = 281.
        QCOMPARE(f.panel.servo(1)->pos(), QPoint(10, 20));
        QCOMPARE(f.panel.servo(32)->pos(), QPoint(710, 281));
        // Channels 8 and 9, and 24 and 25, stand on either side of a change of colour.
        QCOMPARE(f.panel.servo(8)->GetServoColor(), 0xFF6495EDu);
        QCOMPARE(f.panel.servo(9)->GetServoColor(), 0xFF9932CCu);
        QCOMPARE(f.panel.servo(24)->GetServoColor(), 0xFF8FBC8Fu);
        QCOMPARE(f.panel.servo(25)->GetServoColor(), 0xFF87CEFAu);
        // Channels count from 1 to 32; a number outside gives a null pointer.
        QCOMPARE(f.panel.servo(0), nullptr);
        QCOMPARE(f.panel.servo(33), nullptr);

        // Case is ignored in the name, but the number must be written as the object name has it,
        // so "Servo05" finds nothing.
        QCOMPARE(f.panel.findServo(u"servo5"), f.panel.servo(5));
        QCOMPARE(f.panel.findServo(u"SERVO32"), f.panel.servo(32));
        QCOMPARE(f.panel.findServo(u"Servo05"), nullptr);
        QCOMPARE(f.panel.findServo(u"Servo33"), nullptr);
    }

    // A drag sends while it goes on, one command per tick at most, always for the
    // dragged channel, and ends with the value where the slider stopped.
    void dragSendsTheDraggedChannel()
    {
        Fixture f;
        auto *bar = f.panel.servo(5)->findChild<QSlider *>(QStringLiteral("bar"));
        for (int v = 1520; v <= 1720; v += 20) {
            bar->setValue(v);
            QTest::qWait(3); // a pace: the user's drag, a few values per tick
        }
        // Looked at before any further wait: a panel that sent just once, after the drag had
        // ended, would fail here.
        QVERIFY2(!f.sent.isEmpty(), "nothing went out while the slider moved");
        QTRY_COMPARE(f.lastText(), "#5P1720T100\r\n");
        QVERIFY(settled(f.panel));
        // Copied after settled(), so a late extra command would be in the list too.
        const QStringList texts = f.texts();
        QCOMPARE(texts.last(), "#5P1720T100\r\n");
        // Anchored at both ends, so a command that named a second channel or another time would
        // not match.
        const QRegularExpression single(QStringLiteral("^#5P\\d+T100\\r\\n$"));
        for (const QString &t : texts)
            QVERIFY2(single.match(t).hasMatch(), qPrintable(t));
    }

    // A focused channel's keys leave on the live-send path as a drag does: one
    // command per tick, with the value the keys left, never beyond the limits.
    void keyStepsGoOutLikeADrag()
    {
        Fixture f;
        f.showPanel();
        // Key events go by keyboard focus, and the slider can hold that only while its window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&f.panel));
        TFServo *s5 = f.panel.servo(5);
        s5->setLimits(800, 2200);
        auto *bar = s5->findChild<QSlider *>(QStringLiteral("bar"));
        bar->setFocus();
        QTRY_VERIFY(bar->hasFocus());
        // Eight page steps are enough to get from 1500 to the limit of 2200, where the value must
        // stay.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(bar, Qt::Key_PageUp);
        QCOMPARE(s5->GetServoDQ(), 2200);
        QTRY_COMPARE(f.lastText(), "#5P2200T100\r\n");
        QVERIFY(settled(f.panel));
        // The keys follow each other without a wait, so they fall into one tick and a single
        // command carries the final value.
        QCOMPARE(f.texts(), QStringList{"#5P2200T100\r\n"});
    }

    void liveSend_data()
    {
        QTest::addColumn<QList<QPoint>>("changes"); // channel, pulse
        QTest::addColumn<bool>("holdBefore");
        QTest::addColumn<bool>("holdAfter");
        QTest::addColumn<QStringList>("expected");
        // Two channels changed within one tick give one command, for channel 7; the move of
        // channel 3 is not sent on its own.
        QTest::newRow("the channel changed last")
            << QList<QPoint>{{3, 1600}, {7, 1650}} << false << false << QStringList{"#7P1650T100\r\n"};
        QTest::newRow("the value when the tick comes")
            << QList<QPoint>{{4, 1600}, {4, 1650}} << false << false << QStringList{"#4P1650T100\r\n"};
        QTest::newRow("held back") << QList<QPoint>{{5, 1700}} << true << false << QStringList();
        QTest::newRow("held back before the tick") << QList<QPoint>{{5, 1700}} << false << true << QStringList();
        // 1500 is where a new channel stands, so setting it changes nothing and there is nothing
        // to send.
        QTest::newRow("no change") << QList<QPoint>{{5, 1500}} << false << false << QStringList();
    }
    void liveSend()
    {
        QFETCH(QList<QPoint>, changes);
        QFETCH(bool, holdBefore);
        QFETCH(bool, holdAfter);
        QFETCH(QStringList, expected);
        Fixture f;
        f.hold(holdBefore);
        // No events are handled between these calls, so the changes all arrive before the first
        // tick.
        for (QPoint c : changes)
            f.panel.servo(c.x())->SetServoDQ(c.y());
        // The move is already waiting in the throttle at this point, and the hold has to drop it.
        if (holdAfter)
            f.hold(true);
        // Waits for the expected number first; settled() then gives any surplus command the time
        // to show up. Rows that expect silence rely on settled() alone.
        if (!expected.isEmpty())
            QTRY_COMPARE(f.sent.size(), expected.size());
        QVERIFY(settled(f.panel));
        QCOMPARE(f.texts(), expected);
    }

    // Whatever the layout changes, the board hears nothing, and live sending works again after.
    void layoutsSendNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("layout");
        QTest::newRow("Reset") << "Menu2_Reset" << PanelLayouts::grid();
        QTest::newRow("Hexapod") << "Menu2_Hexapod" << PanelLayouts::hexapod();
        QTest::newRow("17dof") << "Menu2_17dof" << PanelLayouts::humanoid17();
        QTest::newRow("arm") << "Menu2_arm" << PanelLayouts::arm6();
        // An empty action name makes the test apply the layout string directly, so the panel has
        // to hold sending back by itself.
        QTest::newRow("state string, flag not set by the caller") << QString() << PanelLayouts::humanoid17();
    }
    void layoutsSendNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, layout);
        Fixture f;
        // The preparation must stay silent as well, so it runs under a hold, and what was recorded
        // is cleared before the layout is applied.
        f.hold(true);
        for (int n = 1; n <= 32; ++n)
            f.panel.servo(n)->SetServoDQ(1234); // so that the layout moves every slider
        f.hold(false);
        QVERIFY(settled(f.panel));
        f.sent.clear();

        if (action.isEmpty())
            f.panel.XMLtoServoXY(true, layout);
        else
            f.panel.findChild<QAction *>(action)->trigger();
        // The hold that covers the layout has to be over when the call returns, or later moves
        // would be lost.
        QVERIFY(!f.donotsend.isSet());
        QCOMPARE(f.panel.ServoXYtoString(), layout);
        QVERIFY(settled(f.panel));
        QCOMPARE(f.texts(), QStringList());

        // Must differ from the pulse the layout gave channel 1, as an unchanged pulse sends
        // nothing.
        f.panel.servo(1)->SetServoDQ(1601);
        QTRY_COMPARE(f.texts(), QStringList{"#1P1601T100\r\n"});
    }

    void masterSliderSendsOneFrame_data()
    {
        QTest::addColumn<QString>("time"); // empty: the time box is not wired
        QTest::addColumn<QString>("frame");
        // Hidden channels are left out of the frame, so with 4 to 32 hidden it names three
        // channels; the time is 1000 when no time text is available.
        QTest::newRow("default time") << QString() << "#1P1800#2P1800#3P1800T1000\r\n";
        QTest::newRow("time box") << "2500" << "#1P1800#2P1800#3P1800T2500\r\n";
    }
    void masterSliderSendsOneFrame()
    {
        QFETCH(QString, time);
        QFETCH(QString, frame);
        Fixture f;
        if (!time.isEmpty())
            f.panel.setTimeTextSource([time] { return time; });
        for (int n = 4; n <= 32; ++n)
            f.panel.setChannelShown(n, false);

        // This move waits in the throttle when the master slider starts; the hold has to swallow
        // it, or channel 5 would be sent beside the frame.
        f.panel.servo(5)->SetServoDQ(1600); // its single send is due within the frame's wait
        QSlider *master = f.panel.TrackBar1();
        QCOMPARE(master->objectName(), "TrackBar1");
        QCOMPARE(master->size(), QSize(200, 12));
        // Two quick changes must merge into one frame, which carries the second value.
        master->setValue(1700);
        master->setValue(1800);
        // From the first change until the frame has gone, the panel itself holds sending back, so
        // the 32 channel moves do not go out singly.
        QVERIFY(f.donotsend.isSet());
        // Hidden channels follow the master slider too, although the frame does not name them.
        for (int n = 1; n <= 32; ++n)
            QCOMPARE(f.panel.servo(n)->GetServoDQ(), 1800);

        QTRY_COMPARE(f.sent.size(), 1);
        QCOMPARE(f.lastText(), frame);
        // The hold must be released once the frame is out; the count is then taken again to show
        // that no single move comes after it.
        QVERIFY(!f.donotsend.isSet());
        QVERIFY(settled(f.panel));
        QCOMPARE(f.sent.size(), 1);
    }

    void layoutsRoundTrip_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("grid") << PanelLayouts::grid();
        QTest::newRow("hexapod") << PanelLayouts::hexapod();
        QTest::newRow("humanoid") << PanelLayouts::humanoid17();
        QTest::newRow("arm") << PanelLayouts::arm6();
    }
    void layoutsRoundTrip()
    {
        QFETCH(QString, layout);
        Fixture f;
        f.panel.XMLtoServoXY(true, layout);
        QCOMPARE(f.panel.ServoXYtoString(), layout);
        // Goes through the parsed entries, so each stored value is compared with what the channel
        // really shows.
        for (const PanelState::Entry &e : PanelState::parse(layout)) {
            const TFServo *s = f.panel.servo(e.channel);
            QCOMPARE(f.panel.channelShown(e.channel), e.shown);
            QCOMPARE(s->pos(), QPoint(e.x, e.y));
            QCOMPARE(s->GetServoDQ(), e.p);
            QCOMPARE(s->GetServoCK(), e.p); // d = 0: the reference is the position
            QCOMPARE(s->GetServoXD(), 0);
            // This list is indexed by channel number, not from 0.
            QCOMPARE(f.panel.Servocankao()[e.channel], e.p);
        }
    }

    void relativeEntry_data()
    {
        QTest::addColumn<bool>("setxd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("p");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("cankao");
        // A new channel stands at P 1500, R 500, D 1500.
        QTest::newRow("reference, P unchanged") << true << "#1SV1X5Y5P1500D-200" << 1500 << 1700 << -200 << 1700;
        // The relative value is position minus reference, so the reference would be 2400 + 300 =
        // 2700; it is held at 2500, and the relative value shown becomes 2400 - 2500 = -100.
        QTest::newRow("reference clamped") << true << "#1SV1X5Y5P2400D-300" << 2400 << 2500 << -100 << 2500;
        // With the flag off, 1500 + 200 = 1700 goes to the position and the channel's reference
        // stays at 500, so its relative value is 1700 - 500 = 1200. The panel's list still takes
        // 1700.
        QTest::newRow("position only") << false << "#1SV1X5Y5P1500D-200" << 1700 << 500 << 1200 << 1700;
        // Without a "D" the entry moves the channel on the surface but leaves its pulse and
        // reference alone, and the list keeps its 0.
        QTest::newRow("no relative value") << true << "#1SV1X5Y5P2000" << 1500 << 500 << 1500 << 0;
    }
    void relativeEntry()
    {
        QFETCH(bool, setxd);
        QFETCH(QString, text);
        QFETCH(int, p);
        QFETCH(int, r);
        QFETCH(int, d);
        QFETCH(int, cankao);
        Fixture f;
        f.panel.XMLtoServoXY(setxd, text);
        const TFServo *s = f.panel.servo(1);
        QCOMPARE(s->pos(), QPoint(5, 5));
        QCOMPARE(s->GetServoDQ(), p);
        QCOMPARE(s->GetServoCK(), r);
        QCOMPARE(s->GetServoXD(), d);
        QCOMPARE(f.panel.Servocankao()[1], cankao);
        QVERIFY(f.panel.ServoXYtoString().startsWith(QStringLiteral("#1SV1X5Y5P%1D%2#2SV1").arg(p).arg(d)));
    }

    void hiddenChannelKeepsItsPlace()
    {
        Fixture f;
        f.panel.XMLtoServoXY(true, PanelLayouts::grid());
        // The second string names two channels, and the others keep what the grid gave them. The
        // far too large places of channel 2 are held at one million in either direction.
        f.panel.XMLtoServoXY(true, QStringLiteral("#4SV0X33Y44P1600D0#2SV1X99999999999Y-99999999999P1500D0"));
        QVERIFY(!f.panel.channelShown(4));
        QCOMPARE(f.panel.servo(4)->pos(), QPoint(33, 44));
        const QString state = f.panel.ServoXYtoString();
        QVERIFY(state.contains(QLatin1StringView("#4SV0X33Y44P1600D0#5SV1")));
        QCOMPARE(f.panel.servo(2)->pos(), QPoint(1000000, -1000000));

        // A fresh panel fed with the saved state must give back the same text, hidden channel
        // included.
        Fixture again;
        again.panel.XMLtoServoXY(true, state);
        QCOMPARE(again.panel.ServoXYtoString(), state);
    }

    void moveMode()
    {
        Fixture f;
        f.showPanel();
        auto *surface = f.part("ServopanelContent");
        QAction *menuMove = f.panel.findChild<QAction *>(QStringLiteral("Menu2_Move"));
        QSignalSpy saved(&f.panel, &ServoPanel::layoutSaved);
        // Below the last row of channels, which starts at 281 and is 67 high, so the bare surface
        // shows here.
        const QPoint empty(600, 380);
        QCOMPARE(f.pixel(empty), QColor(Qt::white));
        // The visibility boxes may not exist before move mode is first entered, so both a missing
        // widget and a hidden one are accepted.
        const auto *unbuilt = f.panel.findChild<QWidget *>(QStringLiteral("pangvisibleset"));
        QVERIFY(!unbuilt || !unbuilt->isVisible());

        // A double-click on a channel is the channel's own.
        QTest::mouseDClick(f.panel.servo(1)->findChild<QWidget *>(QStringLiteral("pDialogs")), Qt::LeftButton);
        QVERIFY(!f.panel.isMoveMode());

        QTest::mouseDClick(surface, Qt::LeftButton, {}, empty - QPoint(1, 1));
        QVERIFY(f.panel.isMoveMode());
        auto *visibility = f.part("pangvisibleset");
        QVERIFY(visibility->isVisible());
        QCOMPARE(visibility->geometry(), QRect(811, 37, 172, 303));
        QVERIFY(menuMove->isChecked());
        QCOMPARE(f.pixel(empty), kPlum);

        // The group box hides channels 9 to 16 at once, and their own boxes must lose their ticks
        // with it.
        QTest::mouseClick(f.box(QStringLiteral("CheckBox9_16")), Qt::LeftButton);
        for (int n = 1; n <= 32; ++n) {
            const bool shown = n < 9 || n > 16;
            QCOMPARE(f.panel.channelShown(n), shown);
            QCOMPARE(f.box(QStringLiteral("CheckBoxS%1").arg(n))->isChecked(), shown);
        }

        // Drag channel 1 by (30, 40).
        auto *face = f.panel.servo(1)->findChild<QWidget *>(QStringLiteral("pDialogs"));
        const QPoint grip(45, 45);
        QTest::mousePress(face, Qt::LeftButton, {}, grip);
        // Built by hand because the event must say that the left button is held, and
        // QTest::mouseMove has no argument for that.
        QMouseEvent drag(QEvent::MouseMove, QPointF(grip + QPoint(30, 40)),
                         face->mapToGlobal(QPointF(grip + QPoint(30, 40))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(face, &drag);
        QTest::mouseRelease(face, Qt::LeftButton, {}, grip + QPoint(30, 40));
        // Channel 1 started at (10, 20), so a drag by (30, 40) puts it at (40, 60).
        QCOMPARE(f.panel.servo(1)->pos(), QPoint(40, 60));
        // Dragging alone does not save; the layout is reported once, when move mode ends.
        QCOMPARE(saved.size(), 0);

        menuMove->trigger();
        QVERIFY(!f.panel.isMoveMode());
        QVERIFY(!visibility->isVisible());
        QVERIFY(!menuMove->isChecked());
        QCOMPARE(f.pixel(empty), QColor(Qt::white));
        QCOMPARE(saved.size(), 1);
        const QString state = saved.at(0).at(0).toString();
        QCOMPARE(state, f.panel.ServoXYtoString());
        // D1500 is the relative value of an untouched channel: pulse 1500 minus reference 500 is
        // 1000 only if the reference were moved in; a new channel reports 1500 here.
        QVERIFY(state.startsWith(QLatin1StringView("#1SV1X40Y60P1500D1500#2SV1")));

        // The next start restores places and visibility from it.
        Fixture next;
        next.panel.XMLtoServoXY(true, state);
        QCOMPARE(next.panel.servo(1)->pos(), QPoint(40, 60));
        QVERIFY(!next.panel.channelShown(9));
        QVERIFY(next.panel.channelShown(17));
        QCOMPARE(next.texts(), QStringList());
    }

    // A channel hidden at start has no parts until it is first shown; then it builds them
    // as they would stand had they been there all along, and what changed while it was
    // hidden was told as it always is.
    void channelHiddenAtStartBuildsItsPartsWhenShown()
    {
        // Two panels go through the same steps: in one the channel got its parts at creation and
        // was hidden afterwards, in the other it starts without parts.
        Fixture built;
        built.panel.setChannelShown(5, false);
        Fixture late({5});
        QVERIFY(!late.panel.channelShown(5));
        QVERIFY(!late.panel.servo(5)->findChild<QWidget *>(QStringLiteral("bar")));
        for (Fixture *f : {&built, &late}) {
            TFServo *s = f->panel.servo(5);
            QSignalSpy changed(s, &TFServo::barChanged);
            s->setLimits(800, 2200);
            s->SetServoDQ(2400); // held at the limit
            s->SetServoCK(1000);
            s->SetServoColor(0xFF123456);
            s->updatePartColors();
            s->setSetupMarks(QStringLiteral("knee"), QStringLiteral("trim"));
            s->SetServoAngle(180);
            s->SetServoShowJD(true);
            f->panel.ServopanelDblClick(); // move mode
            // Counted once: the new limits leave 1500 where it is, and the request for 2400 is one
            // change, to 2200.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(s->GetServoDQ(), 2200);
        }
        // None of the changes above may build the parts; that is left to the moment the channel is
        // first shown.
        QVERIFY(!late.panel.servo(5)->hasParts());

        // Shows the channel and describes it as text, one line per child widget, so that a
        // difference between the two panels names the part and the property that differ.
        const auto partsOf = [](Fixture &f) {
            f.panel.setChannelShown(5, true);
            TFServo *s = f.panel.servo(5);
            QStringList parts;
            for (QWidget *w : s->findChildren<QWidget *>()) {
                const auto *box = qobject_cast<QAbstractSpinBox *>(w);
                const auto *label = qobject_cast<QLabel *>(w);
                parts << QStringLiteral("%1 %2 %3,%4 %5x%6 shown %7 tip %8 text %9 tag %10 cursor %11")
                             .arg(w->objectName(), QLatin1String(w->metaObject()->className()))
                             .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                             .arg(!w->isHidden())
                             .arg(w->toolTip(), box ? box->text() : label ? label->text() : QString(),
                                  w->property("Tag").toString())
                             .arg(int(w->cursor().shape()));
            }
            // Sorted because the order in which the parts were created is not what is compared;
            // the Tab order is added afterwards and keeps its sequence.
            parts.sort();
            const auto *bar = s->findChild<QSlider *>(QStringLiteral("bar"));
            parts << QStringLiteral("bar %1..%2 %3").arg(bar->minimum()).arg(bar->maximum()).arg(bar->value());
            parts << QStringLiteral("label colour %1")
                         .arg(s->findChild<QLabel *>(QStringLiteral("lab"))->palette().color(QPalette::WindowText).name());
            // The controls come right after those of the channel before, in the Tab order.
            QWidget *w = f.panel.servo(4)->tabControls().constLast();
            // Walks on from the last control of channel 4 and counts just the widgets that Tab
            // really stops at; those without Tab focus or with a focus proxy are passed over.
            for (int i = 0; i < 4;) {
                w = w->nextInFocusChain();
                if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                    parts << QStringLiteral("tab %1/%2").arg(w->parentWidget()->parentWidget()->objectName(), w->objectName());
                    ++i;
                }
            }
            // The picture goes along with the text, since painting can differ where the listed
            // properties agree.
            return std::pair{parts, s->grab().toImage()};
        };
        const auto [expected, look] = partsOf(built);
        const auto [got, lateLook] = partsOf(late);
        QCOMPARE(got, expected);
        QCOMPARE(lateLook, look);
        // isVisibleTo() is asked because this panel's window is never opened, and isVisible()
        // would be false for that reason alone.
        QVERIFY(late.panel.servo(5)->findChild<QWidget *>(QStringLiteral("limitband"))->isVisibleTo(&late.panel));
        QVERIFY(late.panel.servo(5)->setupMarked());
    }

    // The boxes show what is shown, also when a layout changes it while they are open.
    void visibilityBoxesFollowTheChannels()
    {
        // Built when first shown, they tick what a layout applied before showed.
        {
            Fixture before;
            before.panel.findChild<QAction *>(QStringLiteral("Menu2_Hexapod"))->trigger();
            before.panel.ServopanelDblClick();
            for (int n = 1; n <= 32; ++n)
                QCOMPARE(before.box(QStringLiteral("CheckBoxS%1").arg(n))->isChecked(), before.panel.channelShown(n));
            // A group box is ticked only while all eight of its channels are shown, and this
            // layout hides some in the first and the last group.
            QVERIFY(!before.box(QStringLiteral("CheckBox1_8"))->isChecked());
            QVERIFY(!before.box(QStringLiteral("CheckBox25_32"))->isChecked());
        }

        // Now the other order: the boxes are open before the layout changes what is shown.
        Fixture f;
        f.panel.ServopanelDblClick();
        f.panel.findChild<QAction *>(QStringLiteral("Menu2_Hexapod"))->trigger();
        QVERIFY(!f.box(QStringLiteral("CheckBoxS1"))->isChecked());
        QVERIFY(f.box(QStringLiteral("CheckBoxS4"))->isChecked());
        QVERIFY(!f.box(QStringLiteral("CheckBox1_8"))->isChecked());

        f.box(QStringLiteral("CheckBoxS1"))->click();
        QVERIFY(f.panel.channelShown(1));
        // Ticking the group shows all eight, also those already shown.
        f.box(QStringLiteral("CheckBox1_8"))->click();
        for (int n = 1; n <= 8; ++n)
            QVERIFY(f.panel.channelShown(n));
        QVERIFY(f.box(QStringLiteral("CheckBox1_8"))->isChecked());
        // Hiding one channel takes the tick off the group box, but that must not act like a click
        // on the group, which would hide channel 4 as well.
        f.box(QStringLiteral("CheckBoxS3"))->click();
        QVERIFY(!f.panel.channelShown(3));
        QVERIFY(!f.box(QStringLiteral("CheckBox1_8"))->isChecked());
        QVERIFY(f.panel.channelShown(4));
    }

    void backgroundPicture()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString good = dir.filePath(QStringLiteral("robot.png"));
        // At 40 by 30 the picture covers (5, 5), which lies outside channel 1, and ends before
        // (60, 10), so the two points tell picture from bare surface.
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(good));
        const QString bad = dir.filePath(QStringLiteral("broken.png"));
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        badFile.write("not a picture");
        badFile.close();

        Fixture f;
        f.showPanel();
        QString pick;
        // Stands in for the file dialog and answers at once; leaving "done" uncalled is how a
        // cancelled choice looks to the panel.
        f.panel.setPictureChooser([&pick](QWidget *, const std::function<void(const QString &)> &done) {
            if (!pick.isEmpty())
                done(pick);
        });
        QSignalSpy chosen(&f.panel, &ServoPanel::imageChosen);
        QSignalSpy failed(&f.panel, &ServoPanel::imageFailed);

        pick = good;
        f.panel.findChild<QAction *>(QStringLiteral("MenuIimg"))->trigger();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QFileInfo(good).absoluteFilePath());
        // At its own size from the top-left corner, behind the channels.
        QCOMPARE(f.pixel(QPoint(5, 5)), QColor(Qt::red));
        QCOMPARE(f.pixel(QPoint(60, 10)), QColor(Qt::white));
        f.panel.ServopanelDblClick();
        QVERIFY(f.pixel(QPoint(5, 5)) != QColor(Qt::red)); // faded over the plum
        f.panel.ServopanelDblClick();

        // A file that cannot be read is reported, and the picture and path chosen before stay in
        // place.
        pick = bad;
        f.panel.MenuIimgClick();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), bad);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(f.pixel(QPoint(5, 5)), QColor(Qt::red));
        QCOMPARE(f.panel.backgroundPath(), QFileInfo(good).absoluteFilePath());

        pick.clear(); // cancelled
        f.panel.MenuIimgClick();
        // One success and one failure from before; cancelling adds neither.
        QCOMPARE(chosen.size() + failed.size(), 2);

        Fixture start;
        // At start the stored path may be the word "Null", a file that is gone or one that is no
        // picture; each gives false and no background.
        QVERIFY(!start.panel.loadBackground(QStringLiteral("Null")));
        QVERIFY(!start.panel.loadBackground(dir.filePath(QStringLiteral("gone.png"))));
        QVERIFY(!start.panel.loadBackground(bad));
        QVERIFY(start.panel.loadBackground(good));
    }

    void surfaceScrollsToTheFarthestChannel()
    {
        Fixture f;
        f.showPanel(QSize(400, 200));
        auto *area = f.part<QScrollArea>("Servopanel");
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        // Never narrower than the grid's top row and the buttons beside it.
        QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        // The panel was asked to be 400 wide but keeps a larger minimum, which is why no
        // horizontal scrolling is needed above.
        QVERIFY(f.panel.width() > 400);

        // With channel 1 alone left, the hidden channels must no longer take up room on the
        // surface.
        for (int n = 2; n <= 32; ++n)
            f.panel.setChannelShown(n, false);
        QTRY_COMPARE(area->verticalScrollBar()->maximum(), 0);
        QTRY_COMPARE(area->horizontalScrollBar()->maximum(), 0);

        f.panel.XMLtoServoXY(true, QStringLiteral("#1SV1X1500Y900P1500D0"));
        // A channel is 90 wide and 67 high, so its far edge is at 1590 and 967; the scroll range
        // has to cover that less the part already visible.
        QTRY_VERIFY(area->horizontalScrollBar()->maximum() >= 1500 + 90 - area->viewport()->width());
        QTRY_VERIFY(area->verticalScrollBar()->maximum() >= 900 + 67 - area->viewport()->height());
    }

    void menuAndButtons()
    {
        Fixture f;
        f.showPanel();
        QStringList entries;
        for (const QAction *a : f.panel.panelMenu()->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(entries, (QStringList{"MenuLimits", "-", "MenuItem11", "-", "MenuReadCK", "MenuItem8", "-",
                                       "MenuItem9", "-", "Menu2_Move", "Menu2_Reset", "-", "Menu2_Hexapod",
                                       "Menu2_17dof", "Menu2_arm", "-", "MenuIimg"}));
        // Loading a file relative to the panel waits for its owner; the reference
        // entries are the panel's own.
        QVERIFY(!f.panel.findChild<QAction *>(QStringLiteral("MenuItem11"))->isEnabled());
        for (const char *own : {"MenuReadCK", "MenuItem8", "MenuItem9"})
            QVERIFY(f.panel.findChild<QAction *>(QString::fromLatin1(own))->isEnabled());
        QCOMPARE(f.panel.findChild<QAction *>(QStringLiteral("Menu2_Move"))->text(), "移动");

        // A right-click on the surface or on a channel opens the menu.
        for (QWidget *target : {f.part("ServopanelContent"), f.panel.servo(3)->findChild<QWidget *>(QStringLiteral("lab"))}) {
            // Sent directly to the widget under the pointer, so the test also covers the way from
            // a channel's label up to the panel's menu.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(target, &menu);
            QTRY_VERIFY(f.panel.panelMenu()->isVisible());
            // Closed again so that the next target has to open it anew.
            f.panel.panelMenu()->hide();
        }

        QSignalSpy stop(&f.panel, &ServoPanel::btnstopClicked);
        QPushButton *btnstop = f.panel.findChild<QPushButton *>(QStringLiteral("btnstop"));
        QCOMPARE(btnstop->text(), "停止");
        QCOMPARE(btnstop->geometry(), QRect(937, 4, 45, 25));
        QTest::mouseClick(btnstop, Qt::LeftButton);
        QCOMPARE(stop.size(), 1);
        QCOMPARE(f.panel.findChild<QPushButton *>(QStringLiteral("btnsl"))->geometry(), QRect(836, 4, 45, 25));
        f.panel.resize(1200, 400); // anchored to the right
        // The gap to the right edge stays the same: 1000 - 937 = 63 and 1200 - 1137 = 63.
        QCOMPARE(btnstop->geometry(), QRect(1137, 4, 45, 25));
        // The visibility boxes, built when move mode first shows them, and after that.
        f.panel.ServopanelDblClick();
        // Built at a width of 1200, the boxes stand 200 further right than the 811 they have at
        // 1000; the next resize shows that they follow afterwards too.
        QCOMPARE(f.part("pangvisibleset")->pos(), QPoint(1011, 37));
        f.panel.resize(1100, 400);
        QCOMPARE(f.part("pangvisibleset")->pos(), QPoint(911, 37));
        f.panel.resize(1200, 400);
        f.panel.ServopanelDblClick();
        // Narrower than the grid's top row and the buttons it cannot get.
        f.panel.resize(800, 400);
        // At a true width of 800 the button would stand at 737; the minimum width keeps it beyond
        // 901, clear of the top row and the other buttons.
        QVERIFY(btnstop->x() > 1 + 720 + 90 + 45 * 2);
    }
};

// Widgets need an application object, which this macro creates before the tests run.
QTEST_MAIN(TestServoPanel)
#include "tst_servopanel.moc"
