/*
 * Checks the text readers and writers behind the servo panel: the layout string that PanelState
 * parses and builds, the reference string, and the integer reader for text that does not end with
 * its digits. Tables of rows come from the _data slots, and Qt Test runs the slot of the same name
 * once per row. The parsers' results are flattened to one line of text so that a whole list of
 * entries fits in a single column. Round trips then show that building and parsing agree with each
 * other.
 */
#include "panel/numbertext.h"
#include "panel/panellayouts.h"
#include "panel/panelstate.h"
#include "panel/referencestring.h"

#include <QTest>

using PanelState::Entry;

class TestPanelState final : public QObject
{
    Q_OBJECT

private slots:
    void leadingInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "1500" << 1500;
        QTest::newRow("negative") << "-200" << -200;
        QTest::newRow("plus") << "+7" << 7;
        // Reading stops at the first character that is no digit, so a number glued to the next
        // field, here "T1000", still gives 1500.
        QTest::newRow("trailing text") << "1500T1000\r\n" << 1500;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no digits") << "abc" << 0;
        QTest::newRow("sign only") << "-" << 0;
        QTest::newRow("huge saturates") << "99999999999999999999" << 2147483647;
        // The int minimum is written as a subtraction because 2147483648 does not fit an int;
        // negating that literal would give a wider type, and Qt Test demands the column's exact
        // type.
        QTest::newRow("huge negative saturates") << "-99999999999999999999" << -2147483647 - 1;
    }
    void leadingInt()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(NumberText::leadingInt(text), value);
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
        const QList<Entry> entries = PanelState::parse(layout);
        // Hidden channels have entries too, so a layout has 32 of them, and entry i belongs to
        // channel i + 1.
        QCOMPARE(entries.size(), 32);
        for (int i = 0; i < 32; ++i)
            QCOMPARE(entries[i].channel, i + 1);
        // The text must come back character for character, so the built-in layouts have to be
        // written exactly as build() writes them.
        QCOMPARE(PanelState::build(entries), layout);
    }

    void layoutContents()
    {
        // The list counts from 0 and channels from 1, hence index 2 for channel 3.
        const QList<Entry> humanoid = PanelState::parse(PanelLayouts::humanoid17());
        QCOMPARE(humanoid[2].p, 2100);   // channel 3
        QCOMPARE(humanoid[28].p, 1361);  // hidden channel 29
        QVERIFY(!humanoid[28].shown);
        const QList<Entry> hexapod = PanelState::parse(PanelLayouts::hexapod());
        int shown = 0;
        for (const Entry &e : hexapod)
            shown += e.shown ? 1 : 0;
        QCOMPARE(shown, 18);
    }

    // channel, shown, x, y, p, hasD, d of each entry read.
    void parseRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("negative relative value") << "#5SV1X5Y5P1500D-200" << "5,1,5,5,1500,D,-200";
        QTest::newRow("hidden, negative place") << "#2SV0X-12Y-3P900D0" << "2,0,-12,-3,900,D,0";
        QTest::newRow("anything but 0 shows") << "#2SVyesX1Y1P900D0" << "2,1,1,1,900,D,0";
        QTest::newRow("channel 40 skipped") << "#40SV1X5Y5P1500D0#1SV1X1Y2P1600D0" << "1,1,1,2,1600,D,0";
        QTest::newRow("channel 0 skipped") << "#0SV1X5Y5P1500D0" << "";
        // Without a "D" to end it, the P field is cut at ten characters: 12345678901234 gives
        // 1234567890, which still fits an int.
        QTest::newRow("no D at the end: first ten characters") << "#3SV1X7Y8P12345678901234" << "3,1,7,8,1234567890,-,0";
        // The ten characters after this "P" are "1700#4SV1X"; the number ends at the "#", so the
        // pulse is 1700 and channel 4 is still read as an entry.
        QTest::newRow("no D, next entry follows")
            << "#3SV1X7Y8P1700#4SV1X1Y1P1500" << "3,1,7,8,1700,-,0|4,1,1,1,1500,-,0";
        // The "D" of the next entry belongs to this one, which swallows that entry.
        QTest::newRow("missing D borrows the next entry's")
            << "#3SV1X7Y8P1700#4SV1X1Y1P1500D5#5SV0X0Y0P800D0" << "3,1,7,8,1700,D,5|5,0,0,0,800,D,0";
        // The empty shown field counts as shown, since it is not "0", while the empty numbers
        // become 0.
        QTest::newRow("empty fields read 0") << "#6SVXYPD" << "6,1,0,0,0,D,0";
        // Fractions are dropped and not rounded: 1.5 gives 1, "2,5" gives 2 and 1500.9 gives 1500.
        QTest::newRow("garbage between") << "noise#7SV1X1.5Y2,5P1500.9D0 tail" << "7,1,1,2,1500,D,0";
        QTest::newRow("no entries") << "SV1X5" << "";
    }
    void parseRules()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStringList got;
        for (const Entry &e : PanelState::parse(text))
            got << QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                       .arg(e.channel)
                       .arg(e.shown ? 1 : 0)
                       .arg(e.x)
                       .arg(e.y)
                       .arg(e.p)
                       .arg(e.hasD ? QStringLiteral("D") : QStringLiteral("-"))
                       .arg(e.d);
        // An empty list joins to an empty string, which is what the rows without a usable entry
        // expect.
        QCOMPARE(got.join(u'|'), expected);
    }

    // What build() writes, parse() reads back as the same string, whatever the values.
    void builtStringsReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ordinary") << "#1SV1X5Y5P1500D0#2SV0X-3Y7P900D-600";
        // With its sign the int minimum takes eleven characters, one more than the ten read from a
        // field with no end mark, so a cut of that size would lose its last digit.
        QTest::newRow("widest relative value last") << "#1SV1X5Y5P1500D-2147483649P1620D1#20";
        QTest::newRow("widest values everywhere")
            << "#1SV1X2147483647Y-2147483648P2147483647D2147483647#2SV1X0Y0P0D-2147483648";
    }
    void builtStringsReadBack()
    {
        QFETCH(QString, text);
        // The row's text need not be in build()'s own form, so the first pass brings it there and
        // the second must leave it unchanged.
        const QString built = PanelState::build(PanelState::parse(text));
        QCOMPARE(PanelState::build(PanelState::parse(built)), built);
    }

    void referenceStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "#1P1500#2P1620" << "1:1500 2:1620";
        QTest::newRow("board reply with time and line end") << "#1P1400#2P1600T1000\r\n" << "1:1400 2:1600";
        QTest::newRow("channel 40 skipped") << "#40P1500#3P900" << "3:900";
        // A group without a "P" ends the reading, but the entries found before it are kept.
        QTest::newRow("no P stops") << "#1P1500#2" << "1:1500";
        QTest::newRow("text before the first entry") << "CK#1P1500" << "1:1500";
        QTest::newRow("empty pulse") << "#4P" << "4:0";
    }
    void referenceStrings()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStringList got;
        for (const ReferenceString::Entry &e : ReferenceString::parse(text))
            got << QStringLiteral("%1:%2").arg(e.channel).arg(e.pulse);
        QCOMPARE(got.join(u' '), expected);
    }
};

// No application object is created, as these tests handle text alone.
QTEST_APPLESS_MAIN(TestPanelState)
#include "tst_panelstate.moc"
