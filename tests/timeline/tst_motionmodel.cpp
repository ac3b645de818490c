// The motion model: start times from host playback's timing rule, each channel's path
// over absolute, relative and mixed rows, and an incremental model that always equals
// one built afresh.
#include "editor/commandlistmodel.h"
#include "editor/hostplayback.h"
#include "timeline/motionmodel.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

namespace {

struct Probe
{
    int channel = 0;
    qint64 ms = 0;
    std::optional<double> pulse;
};

// The same rows in the same order: times, kinds and every group.
QString difference(const MotionModel &a, const MotionModel &b)
{
    if (a.count() != b.count())
        return QStringLiteral("count %1 != %2").arg(a.count()).arg(b.count());
    if (a.totalTime() != b.totalTime())
        return QStringLiteral("total %1 != %2").arg(a.totalTime()).arg(b.totalTime());
    MotionModel::Cursor x = a.cursor(0);
    MotionModel::Cursor y = b.cursor(0);
    for (; !x.atEnd(); x.next(), y.next()) {
        const MotionRow &p = x.current();
        const MotionRow &q = y.current();
        if (x.start() != y.start() || x.wait() != y.wait() || p.time != q.time || p.kind != q.kind
            || p.mask != q.mask || p.count != q.count || !std::equal(x.groups(), x.groups() + p.count, y.groups()))
            return QStringLiteral("row %1").arg(x.row());
    }
    return {};
}

// A row as a user's list may hold: mostly servo rows, absolute or relative, with or
// without a time, and delay, sound and other rows among them.
QString randomLine(QRandomGenerator &random)
{
    const int kind = random.bounded(20);
    if (kind == 0)
        return QStringLiteral("#Delay=%1").arg(random.bounded(1, 500));
    if (kind == 1)
        return QStringLiteral("#MP3=%1").arg(random.bounded(1, 10), 4, 10, QLatin1Char('0'));
    if (kind == 2)
        return QStringLiteral("#255PULK");
    QString line;
    for (int n = 1; n <= 32; ++n) {
        if (random.bounded(4) != 0)
            continue;
        if (random.bounded(3) == 0)
            line += QStringLiteral("#%1P%2%3").arg(n).arg(random.bounded(2) ? u'+' : u'-').arg(random.bounded(0, 800));
        else
            line += QStringLiteral("#%1P%2").arg(n).arg(random.bounded(300, 2700));
    }
    if (line.isEmpty())
        line = QStringLiteral("#1P1500");
    return kind == 3 ? line + u'T' : line + QStringLiteral("T%1").arg(random.bounded(0, 2000));
}

} // namespace

class TestMotionModel final : public QObject
{
    Q_OBJECT

private slots:
    void paths_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<qint64>>("starts");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<Probe>>("probes");

        // Moves start when playback plays the row (its time + 5 ms after the row before)
        // and run straight to the target over the row's own time; the first move of a
        // channel has no pulse before it.
        QTest::newRow("absolute") << QStringList{"#1P1000#2P2000T1000", "#1P2000T500"} << QList<qint64>{0, 1005}
                                  << qint64(1510)
                                  << QList<Probe>{{1, 500, std::nullopt}, {1, 1000, 1000}, {1, 1004, 1000},
                                                  {1, 1255, 1500}, {1, 1505, 2000}, {2, 1300, 2000}};
        // Offsets resolve against the recorded reference (1400 for channel 1 here).
        QTest::newRow("relative") << QStringList{"#1P1500T100", "#1P-100T200", "#1P+0T100"}
                                  << QList<qint64>{0, 105, 310} << qint64(415)
                                  << QList<Probe>{{1, 105, 1500}, {1, 205, 1400}, {1, 305, 1300}, {1, 360, 1350},
                                                  {1, 410, 1400}};
        QTest::newRow("mixed") << QStringList{"#1P1500#2P+50T100", "#1P+20#2P1600T100"} << QList<qint64>{0, 105}
                               << qint64(210)
                               << QList<Probe>{{2, 100, 1550}, {1, 205, 1420}, {2, 155, 1575}, {2, 400, 1600}};
        QTest::newRow("never named") << QStringList{"#1P1500T100", "#1P1600T100"} << QList<qint64>{0, 105}
                                     << qint64(210) << QList<Probe>{{3, 0, std::nullopt}, {3, 150, std::nullopt}};
        // A row without a time keeps the wait before it and jumps.
        QTest::newRow("without time") << QStringList{"#1P1000T100", "#1P2000T", "#1P1500T100"}
                                      << QList<qint64>{0, 105, 210} << qint64(315)
                                      << QList<Probe>{{1, 104, 1000}, {1, 105, 2000}, {1, 260, 1750}};
        // A delay row keeps the wait before it, a sound row waits 1000 ms; neither moves.
        QTest::newRow("delay and sound") << QStringList{"#1P1000T200", "#Delay=500", "#MP3=0001", "#1P2000T100"}
                                         << QList<qint64>{0, 205, 410, 1410} << qint64(1515)
                                         << QList<Probe>{{1, 1000, 1000}, {1, 1460, 1500}};
        // Rows before the first own wait keep the first row's 1 ms.
        QTest::newRow("leading delay") << QStringList{"#Delay=5", "#Delay=5", "#1P1500T10"}
                                       << QList<qint64>{0, 1, 2} << qint64(17) << QList<Probe>{{1, 12, 1500}};
        // Pulses are held within 500..2500 and the channel's limits (800..2200 for 5).
        QTest::newRow("held") << QStringList{"#4P3000#5P3000T10", "#4P+2000#5P100T10"} << QList<qint64>{0, 15}
                              << qint64(30) << QList<Probe>{{4, 10, 2500}, {5, 10, 2200}, {4, 25, 2500}, {5, 25, 800}};
        QTest::newRow("empty") << QStringList{} << QList<qint64>{} << qint64(0)
                               << QList<Probe>{{1, 0, std::nullopt}};
    }

    void paths()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<qint64>, starts);
        QFETCH(qint64, total);
        QFETCH(QList<Probe>, probes);
        MotionModel model;
        CommandLines::Pulses references;
        references.fill(1500);
        references[1] = 1400;
        model.setReferences(references);
        model.setLimits(5, {800, 2200});
        model.setLines(lines);

        QCOMPARE(model.count(), lines.size());
        QList<qint64> got;
        for (int row = 0; row < model.count(); ++row)
            got << model.startOf(row);
        QCOMPARE(got, starts);
        QCOMPARE(model.totalTime(), total);
        for (int row = 0; row < model.count(); ++row) {
            // The same rule as host playback: the wait after a row is what it gives the next.
            const qint64 before = row == 0 ? HostPlayback::kFirstWait : model.waitOf(row - 1);
            QCOMPARE(model.waitOf(row), HostPlayback::timingOf(lines[row], before).wait);
            QCOMPARE(model.rowAt(starts[row]), row);
            QCOMPARE(model.rowAt(starts[row] - 1), row - 1);
        }
        for (const Probe &p : probes) {
            const std::optional<double> pulse = model.pulseAt(p.channel, p.ms);
            QVERIFY2(pulse.has_value() == p.pulse.has_value(), qPrintable(QStringLiteral("S%1 at %2").arg(p.channel).arg(p.ms)));
            if (pulse)
                QVERIFY2(qAbs(*pulse - *p.pulse) < 1e-9,
                         qPrintable(QStringLiteral("S%1 at %2: %3").arg(p.channel).arg(p.ms).arg(*pulse)));
        }
    }

    // Every edit the list can make, at random over a long list: the model that followed
    // them equals one built from the final rows.
    void incrementalEqualsRebuild()
    {
        QRandomGenerator random(23);
        QStringList lines;
        for (int i = 0; i < 3000; ++i)
            lines << randomLine(random);
        CommandListModel list;
        list.setLines(lines);
        MotionModel followed;
        followed.follow(&list);

        for (int step = 0; step < 400; ++step) {
            const int count = list.count();
            const int row = count ? random.bounded(count) : 0;
            switch (random.bounded(8)) {
            case 0:
            case 1:
                list.insertLine(random.bounded(count + 1), randomLine(random));
                break;
            case 2:
            case 3:
                list.setLine(row, randomLine(random));
                break;
            case 4:
                list.removeLine(row);
                break;
            case 5: { // a block pasted in the middle
                QStringList next = list.lines();
                QStringList block;
                for (int i = random.bounded(1, 700); i > 0; --i)
                    block << randomLine(random);
                for (int i = 0; i < block.size(); ++i)
                    next.insert(row + i, block[i]);
                list.setLines(next);
                break;
            }
            case 6: { // a block cut out
                QStringList next = list.lines();
                next.remove(row, std::min<qsizetype>(random.bounded(1, 900), next.size() - row));
                list.setLines(next);
                break;
            }
            default: { // scattered rows rewritten, as the text editor does
                QStringList next = list.lines();
                for (int i = random.bounded(1, 6); i > 0 && !next.isEmpty(); --i)
                    next[random.bounded(int(next.size()))] = randomLine(random);
                list.setLines(next);
                break;
            }
            }
            if (step % 50 == 0 || step == 399) {
                MotionModel fresh;
                fresh.setLines(list.lines());
                const QString diff = difference(followed, fresh);
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("after step %1: %2").arg(step).arg(diff)));
                // The searches agree with reading the rows in order.
                for (int probe = 0; probe < 50 && fresh.count() > 0; ++probe) {
                    const int r = random.bounded(fresh.count());
                    const int channel = random.bounded(1, 33);
                    const qint64 start = fresh.startOf(r);
                    QCOMPARE(followed.startOf(r), start);
                    QCOMPARE(followed.rowAt(start), r);
                    QCOMPARE(followed.rowAt(start + fresh.waitOf(r) - 1), r);
                    std::optional<int> last;
                    for (int i = r - 1; i >= 0 && !last; --i)
                        last = fresh.targetOf(i, channel);
                    QCOMPARE(followed.heldBefore(r, channel), last);
                }
            }
        }
        // Emptied and filled again.
        list.clear();
        QCOMPARE(followed.count(), 0);
        QCOMPARE(followed.totalTime(), 0);
        list.setLines(lines.mid(0, 10));
        MotionModel fresh;
        fresh.setLines(lines.mid(0, 10));
        QCOMPARE(difference(followed, fresh), QString());
    }
};

QTEST_GUILESS_MAIN(TestMotionModel)
#include "tst_motionmodel.moc"
