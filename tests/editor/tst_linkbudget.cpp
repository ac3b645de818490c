/*
 * Checks the sums behind the warning for rows that take longer to send than the time they give
 * themselves. wireMicros turns a line's bytes and the baud rate into microseconds, tooSlow
 * compares that with the line's own time, slowRows collects the zero-based rows that fail, and
 * rowNames words them for the user, counted from one.
 */
#include "editor/linkbudget.h"

#include <QTest>

class TestLinkBudget final : public QObject
{
    Q_OBJECT

private slots:
    // Ten bits a byte, the line end included; TCP does not limit.
    void wireTimes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("baud");
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<bool>("slow");
        // 13 bytes are 130 bits; at 9600 baud that is 13,541.67 microseconds, and the fraction is
        // dropped.
        const QString oneServo = QStringLiteral("#1P1500T100"); // 11 + 2 bytes
        QString allServos;
        for (int n = 1; n <= 32; ++n)
            allServos += QStringLiteral("#%1P1500").arg(n);
        // Nine servos take 7 characters each and 23 take 8, which makes 247, and T100 adds 4.
        allServos += QStringLiteral("T100"); // 251 bytes, + 2
        QTest::newRow("one servo at 9600") << oneServo << 9600 << qint64(13'541) << false;
        QTest::newRow("32 servos at 9600") << allServos << 9600 << qint64(263'541) << true;
        QTest::newRow("32 servos at 115200") << allServos << 115200 << qint64(21'961) << false;
        QTest::newRow("32 servos at 19200, 200 ms") << QString(allServos).replace("T100", "T200") << 19200
                                                     << qint64(131'770) << false;
        QTest::newRow("32 servos at 19200, 100 ms") << allServos << 19200 << qint64(131'770) << true;
        // A baud rate of 0 stands for TCP: no wire time, so never slow.
        QTest::newRow("tcp") << allServos << 0 << qint64(0) << false;
        // 366 ms on the wire, yet not slow, because the row gives no time to compare with.
        QTest::newRow("a row without a time of its own") << QStringLiteral("#Delay=10") << 300 << qint64(366'666)
                                                         << false;
        // 11 bytes at 110 baud take exactly the second a sound is given. Equal is not slow; only
        // longer is.
        QTest::newRow("sound gives a second") << QStringLiteral("#MP3=0001") << 110 << qint64(1'000'000) << false;
        // The Chinese character counts as two bytes, so 13 bytes take 130 ms at 1000 baud. Three
        // bytes, as in UTF-8, would give 140.
        QTest::newRow("Chinese text counts its GBK bytes") << QStringLiteral("#1P1500动T0") << 1000 << qint64(130'000)
                                                           << true;
    }
    void wireTimes()
    {
        QFETCH(QString, line);
        QFETCH(int, baud);
        QFETCH(qint64, micros);
        QFETCH(bool, slow);
        QCOMPARE(LinkBudget::wireMicros(line, baud), micros);
        QCOMPARE(LinkBudget::tooSlow(line, baud), slow);
    }

    void slowRowsAreNamed()
    {
        QString all;
        for (int n = 1; n <= 32; ++n)
            all += QStringLiteral("#%1P1500").arg(n);
        // The long rows need about 263 ms at 9600 baud, so of these only the one with T1000 has
        // time enough; the short row needs under 14 ms.
        const QStringList lines = {all + "T100", "#1P1500T100", all + "T50", all + "T1000", all + "T20", all + "T30"};
        const QList<int> rows = LinkBudget::slowRows(lines, 9600);
        QCOMPARE(rows, (QList<int>{0, 2, 4, 5}));
        QVERIFY(LinkBudget::slowRows(lines, 0).isEmpty());
        const QString more = QStringLiteral("%1 more");
        // Three rows are named and the rest only counted. Exactly three are all named, with the
        // joining word before the last.
        QCOMPARE(LinkBudget::rowNames(rows, "and", more), QStringLiteral("1, 3, 5 and 1 more"));
        QCOMPARE(LinkBudget::rowNames(rows.mid(0, 3), "and", more), QStringLiteral("1, 3 and 5"));
        QCOMPARE(LinkBudget::rowNames({11}, "and", more), QStringLiteral("12"));
        QCOMPARE(LinkBudget::rowNames({}, "and", more), QString());
    }
};

QTEST_GUILESS_MAIN(TestLinkBudget)
#include "tst_linkbudget.moc"
