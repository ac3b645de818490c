// The servo panel in the real window: channels that take their range from the board
// link's safety limits, and the angle display switched in the options dialog.
#include "e2e/windowprobe.h"

#include "boardsettings/tsvformoptions.h"
#include "editor/commandlistmodel.h"
#include "panel/numberbox.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

class TestPanelFeature final : public QObject
{
    Q_OBJECT

    template <typename T> static T *part(TFServo *servo, const char *name)
    {
        return servo->findChild<T *>(QLatin1StringView(name));
    }

private slots:
    // Whoever changes a channel's limits, the channel follows at once: a drag to the
    // end shows, and Add records, the pulse the board is sent.
    void channelsStopAtTheLinksLimits()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        TFServo *s5 = w->panel().panel()->servo(5);
        QVERIFY(w->link().limits().setRange(5, {800, 2200}));
        QCOMPARE(part<NumberBox>(s5, "Editbarnum")->maximum(), 2200.0);
        QCOMPARE(part<NumberBox>(s5, "Editbarnum")->minimum(), 800.0);

        part<QSlider>(s5, "bar")->setValue(2500); // as a drag to the end
        QCOMPARE(s5->GetServoDQ(), 2200);
        QCOMPARE(part<NumberBox>(s5, "Editbarnum")->text(), QStringLiteral("2200"));
        QCOMPARE(part<NumberBox>(s5, "EditnumXD")->text(), QStringLiteral("700"));
        w->editor().btnaddcmdClick();
        const QString recorded = w->editor().commandList()->line(0);
        QVERIFY2(recorded.contains(QStringLiteral("#5P2200#")), qPrintable(recorded));

        part<QSlider>(s5, "bar")->setValue(500);
        QCOMPARE(s5->GetServoDQ(), 800);
        // Narrower limits pull the shown pulse in; wider ones free the range again.
        QVERIFY(w->link().limits().setRange(5, {1000, 1200}));
        QCOMPARE(s5->GetServoDQ(), 1000);
        QVERIFY(w->link().limits().setRange(5, {}));
        part<QSlider>(s5, "bar")->setValue(2500);
        QCOMPARE(s5->GetServoDQ(), 2500);
    }

    // "Show angle" ticked in the options dialog shows angles, of the current pulses, as
    // soon as the dialog closes; unticked, the pulses come back.
    void angleDisplayFollowsTheOptionsAtOnce()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        TFServo *s2 = w->panel().panel()->servo(2);
        s2->SetServoDQ(2500);
        QVERIFY(!s2->GetServoShowJD());

        const auto closeOptions = [w](bool showAngle, const QString &mode) {
            w->menuEntry(FeatureHost::MenuEntry::Options)->trigger();
            TsvFormOptions *options = TsvFormOptions::OptionsFrame();
            QVERIFY(options);
            options->showAngleBox()->setChecked(showAngle);
            options->angleBox()->setText(mode);
            options->okButton()->click();
            QTRY_VERIFY(!TsvFormOptions::OptionsFrame());
        };
        closeOptions(true, QStringLiteral("270"));
        QVERIFY(s2->GetServoShowJD());
        QCOMPARE(part<NumberBox>(s2, "Editbarnum_JD")->text(), QStringLiteral("135"));
        QVERIFY(!part<NumberBox>(s2, "Editbarnum_JD")->isHidden());
        QCOMPARE(probe.config(QStringLiteral("ServoShowAngle")), QStringLiteral("1"));

        closeOptions(false, QStringLiteral("270"));
        QVERIFY(!s2->GetServoShowJD());
        QVERIFY(!part<NumberBox>(s2, "Editbarnum")->isHidden());
    }
};

QTEST_MAIN(TestPanelFeature)
#include "tst_panelfeature.moc"
