// Mirroring rows: twice is the identity byte for byte, inversion turns an offset about
// the partner's reference, and the pairs survive config.ini.
#include "panel/panellayouts.h"
#include "panel/panelstate.h"
#include "settings/settings.h"
#include "timeline/rowmirror.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

CommandLines::Pulses references()
{
    CommandLines::Pulses r;
    r.fill(1500);
    r[1] = 1400;
    r[2] = 1600;
    return r;
}

quint32 shown(const QString &layout)
{
    quint32 mask = 0;
    for (const PanelState::Entry &e : PanelState::parse(layout))
        mask |= e.shown ? 1u << (e.channel - 1) : 0;
    return mask;
}

} // namespace

class TestMirror final : public QObject
{
    Q_OBJECT

private slots:
    void mirror_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("mirrored"); // empty: left as it stands

        // Pairs 1-2 (invert; references 1400 and 1600) and 3-4 (swap).
        // S2 stands 100 above its reference: S1 goes 100 below its own.
        QTest::newRow("invert absolute") << "#1P1500#2P1700T100" << "#1P1300#2P1500T100";
        QTest::newRow("invert relative") << "#1P+20#2P-5T100" << "#1P+5#2P-20T100";
        QTest::newRow("invert zero offset") << "#1P+0T100" << "#2P+0T100";
        QTest::newRow("swap") << "#3P1000#4P2000#5P1234T50" << "#3P2000#4P1000#5P1234T50";
        // A group moves to its partner and the groups stay in ascending order.
        QTest::newRow("one of a pair") << "#1P1500#5P1000T10" << "#2P1500#5P1000T10";
        QTest::newRow("order kept") << "#4P900#2P1600T10" << "#3P900#1P1400T10";
        QTest::newRow("swap keeps any value") << "#3P1000xyzT1" << "#4P1000xyzT1";
        QTest::newRow("no pair named") << "#7P1500T10" << "#7P1500T10";
        QTest::newRow("sound") << "#MP3=0001" << "#MP3=0001";
        QTest::newRow("delay") << "#Delay=20" << "#Delay=20";
        // An inverted value that would not come back exactly is not touched.
        QTest::newRow("leading zero") << "#1P01500T10" << "";
        QTest::newRow("negative pulse") << "#1P3500T10" << "";
        QTest::newRow("minus zero") << "#2P-0T10" << "";
    }

    void mirror()
    {
        QFETCH(QString, line);
        QFETCH(QString, mirrored);
        const MirrorPairs pairs({{1, 2, true}, {3, 4, false}});
        const std::optional<QString> once = RowMirror::mirror(line, pairs, references());
        QCOMPARE(once.value_or(QString()), mirrored);
        if (once)
            QCOMPARE(RowMirror::mirror(*once, pairs, references()), line);
    }

    void twiceIsTheIdentity()
    {
        QRandomGenerator random(11);
        for (int round = 0; round < 2000; ++round) {
            QList<MirrorPairs::Pair> list;
            for (int i = random.bounded(1, 8); i > 0; --i)
                list.append({random.bounded(1, 33), random.bounded(1, 33), random.bounded(2) == 1});
            const MirrorPairs pairs(list);
            CommandLines::Pulses refs;
            for (int &r : refs)
                r = random.bounded(500, 2501);
            QString line;
            int channel = 0;
            for (int g = random.bounded(1, 10); g > 0; --g) {
                // Mostly ascending, sometimes out of order or repeated.
                channel = random.bounded(10) == 0 ? random.bounded(1, 33) : std::min(32, channel + random.bounded(1, 5));
                const int kind = random.bounded(6);
                QString value = kind == 0   ? QStringLiteral("+%1").arg(random.bounded(0, 900))
                                : kind == 1 ? QStringLiteral("-%1").arg(random.bounded(1, 900))
                                : kind == 2 ? QStringLiteral("0%1").arg(random.bounded(0, 99))
                                            : QString::number(random.bounded(0, 3000));
                line += QStringLiteral("#%1P%2").arg(channel).arg(value);
            }
            if (random.bounded(4))
                line += QStringLiteral("T%1").arg(random.bounded(0, 5000));
            const std::optional<QString> once = RowMirror::mirror(line, pairs, refs);
            if (!once)
                continue;
            QCOMPARE(RowMirror::mirror(*once, pairs, refs), line);
        }
    }

    void pairsKeptInConfig()
    {
        const MirrorPairs pairs({{1, 20, true}, {8, 14, false}, {3, 3, false}, {1, 5, true}});
        QCOMPARE(pairs.pairs().size(), 2); // a channel with itself, or paired twice, is left out
        QTemporaryDir dir;
        Settings settings(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(settings.setValue(MirrorPairs::kKey, pairs.toText()));
        QCOMPARE(settings.file().value(MirrorPairs::kKey), QStringLiteral("1-20:invert,8-14:swap"));
        Settings again(dir.filePath(QStringLiteral("config.ini")));
        QCOMPARE(MirrorPairs::fromText(again.value(MirrorPairs::kKey)), pairs);
        // What cannot be read is left out, the rest kept.
        QCOMPARE(MirrorPairs::fromText(QStringLiteral(" 2 - 19 : swap,40-1:swap,5-5:invert,7-9:flip,x,1-2:invert")),
                 MirrorPairs({{2, 19, false}, {1, 2, true}}));
    }

    void layoutsHaveDefaultPairs()
    {
        QCOMPARE(MirrorPairs::forShownChannels(shown(PanelLayouts::humanoid17())), MirrorPairs::humanoid());
        QCOMPARE(MirrorPairs::forShownChannels(shown(PanelLayouts::hexapod())), MirrorPairs::hexapod());
        QVERIFY(MirrorPairs::forShownChannels(shown(PanelLayouts::grid())).isEmpty());
        // Every shown channel but the humanoid's head has a partner.
        for (int n = 1; n <= 32; ++n) {
            if (shown(PanelLayouts::humanoid17()) & (1u << (n - 1)))
                QCOMPARE(MirrorPairs::humanoid().partner(n) != 0, n != 11);
            if (shown(PanelLayouts::hexapod()) & (1u << (n - 1)))
                QVERIFY(MirrorPairs::hexapod().partner(n) != 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestMirror)
#include "tst_mirror.moc"
