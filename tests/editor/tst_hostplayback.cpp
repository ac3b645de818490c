/*
 * Checks how long HostPlayback waits after each kind of line, and how a run starts, repeats, stops
 * and ends. The timing test calls timingOf directly; the others start an engine whose hooks read a
 * Fixture's list and link flag and record what was played, shown and ended. Rows come due through
 * the event loop, so those tests wait with the QTRY_ macros before they compare the records.
 * Changes made from inside the play hook reach the engine in the middle of a step.
 */
#include "editor/hostplayback.h"

#include <QTest>

#include <optional>

class TestHostPlayback final : public QObject
{
    Q_OBJECT

    // A list, a link and a record of what the engine did with them.
    struct Fixture
    {
        // The hooks read this list and the link flag at each call, so a change made during a run
        // counts from the next call on.
        QStringList lines;
        bool link = true;
        QList<int> played;
        QList<qint64> shown;
        QList<HostPlayback::End> ends;
        // Called from within the play hook, once the row is recorded, so a test can edit the list,
        // drop the link or stop the engine before the step goes on.
        std::function<void(int row)> onPlay;
        // Declared last, so it is destroyed first, while the members its hooks reach through this
        // still exist.
        HostPlayback engine{HostPlayback::Hooks{
            [this] { return int(lines.size()); },
            [this](int row) { return lines.value(row); },
            [this] { return link; },
            [this](int row, const QString &) {
                played << row;
                if (onPlay)
                    onPlay(row);
            },
            [this](qint64 time) { shown << time; },
            [this](HostPlayback::End end) { ends << end; },
        }};
    };

private slots:
    void waitAfterEachKindOfLine_data()
    {
        QTest::addColumn<QString>("line");
        // The wait left by the row before, in milliseconds. Lines without a usable time hand it on
        // unchanged.
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<qint64>("time"); // -1: the time box is left alone
        QTest::addColumn<qint64>("wait");
        const QString zeros(27, u'0');
        // A usable time gives a wait 5 ms longer: 1000 becomes 1005.
        QTest::newRow("servo line") << "#1P1500#2P1600T1000" << 1LL << 1000LL << 1005LL;
        QTest::newRow("leading zero shows as a number") << "#1P1500T0800" << 1LL << 800LL << 805LL;
        QTest::newRow("blanks before the number") << "#1P1500T  80" << 1LL << 80LL << 85LL;
        // 27 zeros and 0800 make 31 characters. The time is still read as 800, but the wait is
        // 836, not the 805 that the 30-character text below gives.
        QTest::newRow("time text over 30 characters") << "#1P1500T" + zeros + "0800" << 1LL << 800LL << 836LL;
        QTest::newRow("time text of exactly 30 characters") << "#1P1500T" + zeros + "800" << 1LL << 800LL << 805LL;
        // Sound lines wait 1000 ms whatever came before. A time written on such a line is still
        // reported but does not change the wait, as T200 shows below.
        QTest::newRow("sound play") << "#MP3=0001" << 505LL << -1LL << 1000LL;
        QTest::newRow("sound stop") << "#MP3-Pause" << 505LL << -1LL << 1000LL;
        QTest::newRow("sound wins over a time") << "#MP3=0001T200" << 505LL << 200LL << 1000LL;
        // The 5 is not taken as a time: nothing is shown and the 1005 ms of the row before stay in
        // force.
        QTest::newRow("delay keeps the wait before") << "#Delay=5" << 1005LL << -1LL << 1005LL;
        QTest::newRow("empty time keeps the wait") << "#1P1500T" << 505LL << -1LL << 505LL;
        // The text after T must be a number to its very end and fit in 32 bits. Blanks before it
        // are accepted, a blank after it is not; a refused text reports no time and keeps the wait
        // of 505.
        QTest::newRow("time with trailing text") << "#1P1500T100ms" << 505LL << -1LL << 505LL;
        QTest::newRow("trailing blank") << "#1P1500T100 " << 505LL << -1LL << 505LL;
        QTest::newRow("negative time") << "#1P1500T-20" << 505LL << -1LL << 505LL;
        QTest::newRow("time beyond 32 bits") << "#1P1500T99999999999" << 505LL << -1LL << 505LL;
        // Without a T the whole line is tried as the number, so 1500 alone acts as a time.
        QTest::newRow("other text that is a number") << "1500" << 1LL << 1500LL << 1505LL;
        QTest::newRow("other text") << "hello" << 1LL << -1LL << 1LL;
    }
    void waitAfterEachKindOfLine()
    {
        QFETCH(QString, line);
        QFETCH(qint64, previous);
        QFETCH(qint64, time);
        QFETCH(qint64, wait);
        const HostPlayback::Timing timing = HostPlayback::timingOf(line, previous);
        // No time and a time of zero are different results, hence the optional; -1 in the table
        // stands for no time.
        QCOMPARE(timing.time, time < 0 ? std::nullopt : std::optional<qint64>(time));
        QCOMPARE(timing.wait, wait);
    }

    void singleRunEndsInTheStepOfItsLastRow()
    {
        Fixture f;
        // The waits are 15, 15 and 35 ms: T10 gives 10 + 5, the delay row keeps that, and T30
        // gives 30 + 5. Only the two timed rows reach shown.
        f.lines = {QStringLiteral("#1P1500T10"), QStringLiteral("#Delay=5"), QStringLiteral("#1P1600T30")};
        f.onPlay = [&](int row) {
            // Nothing has ended while the last row is being played.
            if (row == 2)
                QVERIFY(f.ends.isEmpty() && f.engine.isActive());
        };
        f.engine.start(false);
        QVERIFY(f.engine.isActive());
        QTRY_COMPARE(f.ends, QList<HostPlayback::End>{HostPlayback::End::Finished});
        QCOMPARE(f.played, (QList<int>{0, 1, 2}));
        QCOMPARE(f.shown, (QList<qint64>{10, 30}));
        // The last row's wait can still be read after the run has ended.
        QCOMPARE(f.engine.interval(), 35);
        QVERIFY(!f.engine.isActive());
        QVERIFY(!f.engine.Playxh());
    }

    void cycleStartsOverUntilStopped()
    {
        Fixture f;
        f.lines = {QStringLiteral("#1P1500T5"), QStringLiteral("#1P1600T5")};
        f.engine.start(true);
        QVERIFY(f.engine.Playxh());
        QVERIFY(f.engine.isArmed());
        // Five rows of a two-row list prove that the cycle wrapped twice. More may have played by
        // the time the wait returns, so only the first five are compared.
        QTRY_VERIFY(f.played.size() >= 5);
        f.engine.stop();
        const QList<int> played = f.played;
        QCOMPARE(played.mid(0, 5), (QList<int>{0, 1, 0, 1, 0}));
        // Nothing left to fire: no later row can play.
        QVERIFY(!f.engine.isArmed());
        // Delivers whatever is already queued, so a row that slipped past stop would show up in
        // played.
        QCoreApplication::processEvents();
        QCOMPARE(f.played, played);
        QVERIFY(f.ends.isEmpty()); // a stop is the caller's own doing
        QVERIFY(!f.engine.isActive());
        QVERIFY(!f.engine.Playxh());

        // A new start begins at the first row again.
        f.played.clear();
        f.engine.start(false);
        QTRY_COMPARE(f.ends.size(), 1);
        QCOMPARE(f.played, (QList<int>{0, 1}));
    }

    // The list may be edited while it plays.
    void listEditedUnderTheIndex_data()
    {
        QTest::addColumn<bool>("cycle");
        QTest::addColumn<int>("keep"); // rows left after the first is played
        QTest::addColumn<int>("end");
        QTest::newRow("single run, list shortened") << false << 1 << int(HostPlayback::End::Finished);
        // An emptied list ends a single run as Finished, just like a shortened one; only the cycle
        // reports ListEmpty, since it has no first row to go back to.
        QTest::newRow("single run, list emptied") << false << 0 << int(HostPlayback::End::Finished);
        QTest::newRow("cycle, list emptied") << true << 0 << int(HostPlayback::End::ListEmpty);
    }
    void listEditedUnderTheIndex()
    {
        QFETCH(bool, cycle);
        QFETCH(int, keep);
        QFETCH(int, end);
        Fixture f;
        for (int i = 0; i < 4; ++i)
            f.lines << QStringLiteral("#1P1500T5");
        // Cuts the list while row 0 is being played, so the next index, 1, already lies past the
        // end. Rows 1 to 3 must never be played.
        f.onPlay = [&](int row) {
            if (row == 0)
                f.lines = f.lines.mid(0, keep);
        };
        f.engine.start(cycle);
        QTRY_COMPARE(f.ends.size(), 1);
        QCOMPARE(int(f.ends[0]), end);
        QCOMPARE(f.played, QList<int>{0});
        QVERIFY(!f.engine.isActive());
    }

    void noLinkWhenARowIsDueEnds()
    {
        Fixture f;
        f.lines = {QStringLiteral("#1P1500T5"), QStringLiteral("#1P1600T5"), QStringLiteral("#1P1700T5")};
        // The link goes during row 0, which still counts as played; the loss is reported when the
        // next row is due.
        f.onPlay = [&](int) { f.link = false; };
        f.engine.start(true);
        QTRY_COMPARE(f.ends, QList<HostPlayback::End>{HostPlayback::End::LinkLost});
        QCOMPARE(f.played, QList<int>{0});
        QVERIFY(!f.engine.isActive());
    }

    void stopFromInsideARowPlaysNoMore()
    {
        Fixture f;
        f.lines = {QStringLiteral("#1P1500T5"), QStringLiteral("#1P1600T5")};
        // The step must notice the stop when the hook returns. If it carried on, it would show the
        // time 5 and arm the timer for row 1.
        f.onPlay = [&](int) { f.engine.stop(); };
        f.engine.start(true);
        QTRY_COMPARE(f.played, QList<int>{0});
        QVERIFY(!f.engine.isActive());
        QVERIFY(!f.engine.isArmed());
        QCoreApplication::processEvents();
        QCOMPARE(f.played, QList<int>{0});
        QVERIFY(f.shown.isEmpty());
        QVERIFY(f.ends.isEmpty());
    }
};

QTEST_MAIN(TestHostPlayback)
#include "tst_hostplayback.moc"
