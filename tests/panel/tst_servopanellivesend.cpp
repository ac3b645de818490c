#include "panel/livesend.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestServoPanelLiveSend final : public QObject
{
    Q_OBJECT

private slots:
    // A master slider that keeps moving sends a frame every 200 ms, not only once it
    // stops, and single sends stay held back until each frame has been built.
    void masterFramesFollowWhileTheSliderMoves()
    {
        DonotSend donotsend;
        int pulse = 1500;
        LiveSend live(donotsend, {[&](int) { return pulse; }, [&](int value) { pulse = value; },
                                  [&] { return QList<LiveSend::Channel>{{2, pulse}, {7, pulse}}; }});
        live.setTimeTextSource([] { return QStringLiteral("800"); });
        QSignalSpy sent(&live, &LiveSend::sendRequested);

        QElapsedTimer moving;
        moving.start();
        int value = 1500;
        while (moving.elapsed() < 450) {
            live.TrackBar1Tracking(++value);
            live.ServoChang(7); // the slider moves the channels, which report the change
            QTest::qWait(15); // a pace: the user keeps the slider moving
        }
        QVERIFY2(!sent.isEmpty(), "no frame while the slider moved");
        QTRY_COMPARE(sent.last().at(0).toString(), QStringLiteral("#2P%1#7P%1T800\r\n").arg(value));
        QVERIFY(!donotsend.isSet());
        for (const QList<QVariant> &args : sent)
            QVERIFY2(!args.at(0).toString().endsWith(QLatin1StringView("T100\r\n")), "a single send slipped out");
    }

    // The emergency stop drops the frame due, and the panel sends live again at once.
    void droppedFrameLeavesThePanelLive()
    {
        DonotSend donotsend;
        int pulse = 1500;
        LiveSend live(donotsend, {[&](int) { return pulse; }, [&](int value) { pulse = value; },
                                  [&] { return QList<LiveSend::Channel>{{2, pulse}}; }});
        QSignalSpy frames(&live, &LiveSend::sendRequested);
        QSignalSpy moves(&live, &LiveSend::moveRequested);
        live.TrackBar1Tracking(1700);
        QVERIFY(live.isArmed() && donotsend.isSet());
        live.dropFrame();
        QVERIFY(!live.isArmed());
        QVERIFY(!donotsend.isSet());
        live.ServoChang(2);
        QCOMPARE(moves.size(), 1);
        // A later movement of the master slider builds its frame as before.
        live.TrackBar1Tracking(1800);
        QTRY_COMPARE(frames.size(), 1);
        QCOMPARE(frames.at(0).at(0).toString(), QStringLiteral("#2P1800T1000\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestServoPanelLiveSend)
#include "tst_servopanellivesend.moc"
