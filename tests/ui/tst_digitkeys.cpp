// The key filter of the time, delay and sound-name boxes.
#include "ui/digitkeyfilter.h"

#include <QTest>

// Calls the filter's static check directly on the text a key press would carry, so neither a
// widget nor an application object is needed.
class TestDigitKeys final : public QObject
{
    Q_OBJECT

private slots:
    void digitKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("digit") << QStringLiteral("7") << true;
        // Digits count in the Unicode sense: decimal digits of other scripts, letter-like numerals
        // and fractions pass just as ASCII 7 does.
        QTest::newRow("arabic-indic digit") << QStringLiteral("\u0663") << true;
        QTest::newRow("roman numeral") << QStringLiteral("\u216B") << true;
        QTest::newRow("vulgar fraction") << QStringLiteral("\u00BD") << true;
        // Control characters and empty text must pass, or editing, pasting and arrow keys would
        // stop working in a filtered box.
        QTest::newRow("backspace") << QStringLiteral("\b") << true;
        QTest::newRow("paste shortcut") << QStringLiteral("\x16") << true;
        QTest::newRow("no character (arrow)") << QString() << true;
        QTest::newRow("letter") << QStringLiteral("a") << false;
        QTest::newRow("minus") << QStringLiteral("-") << false;
        QTest::newRow("blank") << QStringLiteral(" ") << false;
        QTest::newRow("fullwidth letter") << QStringLiteral("\uFF21") << false;
    }
    void digitKeys()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(DigitKeyFilter::passes(text), passes);
    }
};

QTEST_APPLESS_MAIN(TestDigitKeys)
#include "tst_digitkeys.moc"
