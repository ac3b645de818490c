/*
 * Checks the text and bytes exchanged with the board: the identity query built from a clock time,
 * the fields read out of an identity reply, and the conversions between QString and the bytes on
 * each transport. Every slot named with _data fills a table, and Qt Test then runs the slot of the
 * same name once per row. The functions under test keep nothing between rows, except the stream
 * decoder, which has to carry half a character from one read to the next.
 */
#include "link/protocol.h"
#include "link/textcodec.h"

#include <QTest>

class TestProtocol final : public QObject
{
    Q_OBJECT

private slots:
    void identityQuery_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("query");
        // Seconds are cut, not rounded: 17:05:59 still gives 1705. Month, day, hour and minute are
        // padded to two digits.
        QTest::newRow("2 Jan 2025 17:05") << QDateTime(QDate(2025, 1, 2), QTime(17, 5, 59)) << "#Veri+202501021705\r\n";
        QTest::newRow("13 May 2024 17:45") << QDateTime(QDate(2024, 5, 13), QTime(17, 45)) << "#Veri+202405131745\r\n";
        QTest::newRow("midnight") << QDateTime(QDate(2026, 12, 31), QTime(0, 0)) << "#Veri+202612310000\r\n";
        QTest::newRow("last minute") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "#Veri+202612312359\r\n";
    }
    void identityQuery()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, query);
        QCOMPARE(Protocol::IdentityQuery(now), query);
    }

    void identityReply_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("uart");
        QTest::addColumn<bool>("has2216");
        QTest::addColumn<QString>("boardtype");
        QTest::addColumn<QString>("version");
        QTest::newRow("neither") << "#Veri+PWM32+OK+V1170316\r\n" << false << false << "0" << "V1170316";
        QTest::newRow("uart") << "#Veri+UART+OK+V1180101\r\n" << true << false << "1" << "V1180101";
        QTest::newRow("2216") << "#Veri+2216+OK+V1170316\r\n" << false << true << "0" << "V1170316";
        // The two markers are looked for independently, and boardtype follows UART alone; 2216
        // does not change it.
        QTest::newRow("both") << "#Veri+UART2216+OK+V1170316\r\n" << true << true << "1" << "V1170316";
        // Old firmware without the marker: eight characters from the fourth.
        QTest::newRow("no +OK+") << "#Veri+V1170316\r\n" << false << false << "0" << "ri+V1170";
        // The version is up to eight characters after +OK+. Only five are left here, so the line
        // end becomes part of it.
        QTest::newRow("short version") << "#Veri+UART+OK+V11\r\n" << true << false << "1" << "V11\r\n";
        // The eight characters after the first marker are "A+OK+B" plus CR and LF. Splitting at
        // the last marker would give only "B" and the line end.
        QTest::newRow("first +OK+ wins") << "#Veri+OK+A+OK+B\r\n" << false << false << "0" << "A+OK+B\r\n";
    }
    void identityReply()
    {
        QFETCH(QString, text);
        const BoardIdentity id = Protocol::parseIdentityReply(text);
        QTEST(id.isuartboard, "uart");
        QTEST(id.has2216, "has2216");
        QTEST(id.boardtype, "boardtype");
        QTEST(id.firmwareversion, "version");
    }

    void encodings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QByteArray>("tcp");
        QTest::newRow("ascii command") << "#1P1500T100\r\n" << QByteArray("#1P1500T100\r\n")
                                       << QByteArray("#1P1500T100\r\n");
        // 动作 is B6 AF D7 F7 in GBK.
        QTest::newRow("chinese file name") << "#FRead-动作.txt\r\n" << QByteArray("#FRead-\xB6\xAF\xD7\xF7.txt\r\n")
                                           << QByteArray("#FRead-??.txt\r\n");
        // U+00E9 would fit in one Latin-1 byte, so the "?" shows that the TCP side stops at ASCII,
        // while GBK has a two-byte code for it.
        QTest::newRow("latin-1 letter") << "é" << QByteArray("\xA8\xA6") << QByteArray("?");
        // The emoji is two UTF-16 units in a QString but must give one "?", not two.
        QTest::newRow("one ? per character beyond the BMP") << "a😀b" << QByteArray() << QByteArray("a?b");
    }
    void encodings()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, serial);
        QFETCH(QByteArray, tcp);
        // An empty serial column means the row makes no statement about the serial encoding.
        if (!serial.isEmpty())
            QCOMPARE(TextCodec::encodeSerial(text), serial);
        QCOMPARE(TextCodec::encodeTcp(text), tcp);
    }

    void decodingFromBoard()
    {
        QCOMPARE(TextCodec::decodeGbk(QByteArray("#\xB6\xAF\xD7\xF7\r\n")), QStringLiteral("#动作\r\n"));
        // A character split across two reads comes out whole.
        QStringDecoder stream = TextCodec::streamDecoder();
        QString text = stream.decode(QByteArray("A\xB6"));
        // The literal is split because B is a hex digit and would otherwise be read as part of the
        // \xAF escape.
        text += stream.decode(QByteArray("\xAF" "B"));
        QCOMPARE(text, QStringLiteral("A动B"));
        // NUL bytes survive as characters instead of ending the text.
        QCOMPARE(TextCodec::decodeGbk(QByteArray("a\0b", 3)).size(), 3);
    }

    void decodingUserText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF\xE5\x8A\xA8") << "动";
        QTest::newRow("utf-8") << QByteArray("\xE5\x8A\xA8\xE4\xBD\x9C") << "动作";
        // No BOM marks this as GBK. B6 cannot start a UTF-8 character, so the bytes themselves
        // rule UTF-8 out.
        QTest::newRow("gbk") << QByteArray("\xB6\xAF\xD7\xF7") << "动作";
        QTest::newRow("utf-16le BOM") << QByteArray("\xFF\xFE" "A\0", 4) << "A";
        QTest::newRow("ascii") << QByteArray("Lang=English") << "Lang=English";
    }
    void decodingUserText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextCodec::decodeUserText(bytes), text);
    }
};

QTEST_APPLESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
