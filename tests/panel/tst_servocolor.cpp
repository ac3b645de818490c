/*
 * Checks the conversion between 32-bit colours, alpha in the top byte, and their text: a colour
 * keyword where an opaque colour has one, otherwise "#" and eight hex digits. Fixed rows pin down
 * the spellings that are accepted and refused, and loops over Qt's colour names and a few hex
 * values show that written text reads back as the same colour. The inversion of a colour is
 * checked here as well.
 */
#include "panel/colortext.h"

#include <QColor>
#include <QTest>

#include <map>

class TestServoColor final : public QObject
{
    Q_OBJECT

private slots:
    void toText_data()
    {
        // The "u" on the row values keeps them unsigned; a plain 0x00000000 would be an int, and
        // Qt Test refuses a value whose type differs from its column.
        QTest::addColumn<TAlphaColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("keyword") << 0xFF6495EDu << "Cornflowerblue";
        QTest::newRow("keyword 2") << 0xFF9932CCu << "Darkorchid";
        QTest::newRow("black") << 0xFF000000u << "Black";
        QTest::newRow("white") << 0xFFFFFFFFu << "White";
        QTest::newRow("aqua, not cyan") << 0xFF00FFFFu << "Aqua";
        QTest::newRow("fuchsia, not magenta") << 0xFFFF00FFu << "Fuchsia";
        QTest::newRow("darkgray, not darkgrey") << 0xFFA9A9A9u << "Darkgray";
        QTest::newRow("gray, not grey") << 0xFF808080u << "Gray";
        QTest::newRow("lightslategray") << 0xFF778899u << "Lightslategray";
        QTest::newRow("no keyword") << 0xFF123456u << "#FF123456";
        QTest::newRow("upper-case hex") << 0xFFABCDEFu << "#FFABCDEF";
        // Keywords stand for opaque colours, so the same red, green and blue with alpha 80 are
        // written as hex.
        QTest::newRow("keyword value, not opaque") << 0x806495EDu << "#806495ED";
        QTest::newRow("transparent") << 0x00000000u << "#00000000";
        QTest::newRow("leading zeros") << 0x00000A0Bu << "#00000A0B";
    }
    void toText()
    {
        QFETCH(TAlphaColor, color);
        // QTEST compares with the current row's value in the named column, so that column needs no
        // QFETCH.
        QTEST(ColorText::toText(color), "text");
    }

    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<TAlphaColor>("color");
        QTest::newRow("keyword") << "Cornflowerblue" << true << 0xFF6495EDu;
        QTest::newRow("lower case") << "plum" << true << 0xFFDDA0DDu;
        QTest::newRow("upper case") << "PLUM" << true << 0xFFDDA0DDu;
        QTest::newRow("cla prefix") << "claPlum" << true << 0xFFDDA0DDu;
        QTest::newRow("cla prefix, any case") << "CLAplum" << true << 0xFFDDA0DDu;
        QTest::newRow("second of a shared value") << "Cyan" << true << 0xFF00FFFFu;
        QTest::newRow("grey spelling") << "Lightgrey" << true << 0xFFD3D3D3u;
        QTest::newRow("hex") << "#FF123456" << true << 0xFF123456u;
        QTest::newRow("hex, lower-case digits") << "#ff6495ed" << true << 0xFF6495EDu;
        QTest::newRow("hex with alpha") << "#80FF0000" << true << 0x80FF0000u;
        // The digits are read as one number with nothing filled in, so six of them leave the alpha
        // byte 0.
        QTest::newRow("six digits are not opaque") << "#FF0000" << true << 0x00FF0000u;
        QTest::newRow("x prefix") << "xFF123456" << true << 0xFF123456u;
        QTest::newRow("hex, leading zeros beyond 8") << "#00FF123456" << true << 0xFF123456u;
        QTest::newRow("decimal") << "4294967295" << true << 0xFFFFFFFFu;
        QTest::newRow("decimal zero") << "0" << true << 0x00000000u;
        // 4278190335 is 4278190080 + 255, that is 0xFF000000 + 0xFF.
        QTest::newRow("decimal, opaque blue") << "4278190335" << true << 0xFF0000FFu;
        QTest::newRow("surrounding spaces") << "  Plum " << true << 0xFFDDA0DDu;

        QTest::newRow("empty") << "" << false << 0u;
        QTest::newRow("blank") << "   " << false << 0u;
        QTest::newRow("unknown word") << "Plumm" << false << 0u;
        QTest::newRow("cla alone") << "cla" << false << 0u;
        // The "cla" prefix is taken off once, and what remains must be a keyword.
        QTest::newRow("cla twice") << "claclaPlum" << false << 0u;
        QTest::newRow("hash alone") << "#" << false << 0u;
        QTest::newRow("x alone") << "x" << false << 0u;
        QTest::newRow("not hex") << "#FF12345G" << false << 0u;
        // What counts is the value and not the number of digits: nine digits with a leading 1
        // exceed 32 bits, while the ten of "00FF123456" above do not.
        QTest::newRow("hex above 32 bits") << "#1FFFFFFFF" << false << 0u;
        QTest::newRow("decimal above 32 bits") << "4294967296" << false << 0u;
        QTest::newRow("negative") << "-1" << false << 0u;
        QTest::newRow("plus sign") << "+5" << false << 0u;
        QTest::newRow("fraction") << "1.5" << false << 0u;
        QTest::newRow("dollar hex") << "$FF0000" << false << 0u;
        QTest::newRow("0x hex") << "0xFF" << false << 0u;
        // Case is ignored in keywords and hex digits, but not in the "x" prefix.
        QTest::newRow("upper-case X") << "XFF123456" << false << 0u;
        QTest::newRow("space inside") << "# FF123456" << false << 0u;
        QTest::newRow("keyword with digits") << "plum2" << false << 0u;
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(TAlphaColor, color);
        const std::optional<TAlphaColor> read = ColorText::fromText(text);
        QCOMPARE(read.has_value(), ok);
        if (ok)
            QCOMPARE(*read, color);
    }

    // Checked against Qt's own table of the SVG keywords, so a wrong value or a missing
    // name in ours shows up.
    void everyKeywordReadsAndWritesBack()
    {
        // Some colours have two names; try_emplace keeps the first, so "aqua" wins over "cyan" and
        // "gray" over "grey", as toText() must choose too.
        std::map<TAlphaColor, QString> firstName; // QColor::colorNames() is alphabetical
        int count = 0;
        for (const QString &name : QColor::colorNames()) {
            // Qt lists "transparent" among its names, but it is no opaque colour and fromText() is
            // not asked to know it.
            if (name == QLatin1String("transparent"))
                continue;
            ++count;
            const TAlphaColor expected = QColor::fromString(name).rgba();
            QCOMPARE(ColorText::fromText(name), std::optional<TAlphaColor>(expected));
            firstName.try_emplace(expected, name);
        }
        // Guards the loop itself: with an empty or shortened list from Qt the comparisons above
        // would pass without having checked much.
        QCOMPARE(count, 147);
        // Runs over distinct colours, not names, because writing a colour can give back just one
        // of its names.
        for (const auto &[color, name] : firstName) {
            const QString text = ColorText::toText(color);
            QCOMPARE(text.toLower(), name);
            QVERIFY(text.front().isUpper());
            QCOMPARE(ColorText::fromText(text), std::optional<TAlphaColor>(color));
        }
    }

    void hexTextReadsBack()
    {
        // None of these has a keyword, four because they are not opaque, so they all take the hex
        // form; the small values need their leading zeros.
        for (TAlphaColor color : {0x00000000u, 0x01020304u, 0x7FFFFFFFu, 0xFEDCBA98u, 0xFF123456u})
            QCOMPARE(ColorText::fromText(ColorText::toText(color)), std::optional<TAlphaColor>(color));
    }

    void inverted_data()
    {
        QTest::addColumn<TAlphaColor>("color");
        QTest::addColumn<TAlphaColor>("inverse");
        QTest::newRow("white") << 0xFFFFFFFFu << 0xFF000000u;
        QTest::newRow("black") << 0xFF000000u << 0xFFFFFFFFu;
        // Each colour byte is taken from FF: 64 gives 9B, 95 gives 6A and ED gives 12, while the
        // alpha 80 stays.
        QTest::newRow("alpha kept") << 0x806495EDu << 0x809B6A12u;
    }
    void inverted()
    {
        QFETCH(TAlphaColor, color);
        QTEST(ColorText::inverted(color), "inverse");
    }
};

QTEST_APPLESS_MAIN(TestServoColor)
#include "tst_servocolor.moc"
