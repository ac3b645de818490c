/*
 * Checks that a RobotProfile comes through unchanged when it is written as text and read back,
 * applied to a Settings, or saved to disk and loaded. knees() supplies one profile with known
 * values, which the round trip and the move between configs compare with what returns. The other
 * cases feed fromText() directly: one loosely written text it must accept, and a table of texts it
 * must turn down with an error message.
 */
#include "settings/robotprofile.h"
#include "settings/settings.h"

#include <QTemporaryDir>
#include <QTest>

// Robot profiles: the text form both ways, what is refused, and the move from one
// config.ini to another.
class TestRobotProfile final : public QObject
{
    Q_OBJECT

private:
    static RobotProfile knees()
    {
        RobotProfile p;
        // Channel 1 sets limits, trim, speed and name, which take four lines of text. Channel 20
        // adds two (trim and name), the mirror pairs one and the section header one: the eight
        // line ends roundTrip() counts.
        p.setups[1] = {{800, 2200}, 40, 900, QStringLiteral("L knee")};
        p.setups[20] = {{}, -15, 0, QStringLiteral("右膝")};
        p.mirrorPairs = QStringLiteral("1-20:invert");
        return p;
    }

private slots:
    void roundTrip()
    {
        const RobotProfile p = knees();
        QString error;
        const std::optional<RobotProfile> back = RobotProfile::fromText(p.toText(), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(*back, p);
        // Only what differs from the defaults is written.
        QCOMPARE(p.toText().count('\n'), 8);
    }

    void readsByHand()
    {
        // The byte order mark, comments, CR LF ends, spaces around keys and values and letter case
        // must not matter. Servo2.Trim=99 stands under another section, so the trim read is -7.
        const QByteArray text = "\xEF\xBB\xBF; a hand-written profile\r\n[Other]\r\nServo2.Trim=99\r\n"
                                "[profile]\r\n  servo2.trim = -7 \r\n# comment\r\nSERVO2.NAME=tail\r\n";
        QString error;
        const std::optional<RobotProfile> p = RobotProfile::fromText(text, &error);
        QVERIFY2(p, qPrintable(error));
        QCOMPARE(p->setups[2].trim, -7);
        QCOMPARE(p->setups[2].name, QStringLiteral("tail"));
        QCOMPARE(p->setups[3], ChannelSetup{});
        QVERIFY(!p->mirrorPairs);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no section") << QByteArray("Servo1.Trim=5\n");
        // The literal is split because a hex escape takes every hex digit that follows: "\x01b"
        // would be one character, not 0x01 and then b.
        QTest::newRow("binary") << QByteArray("[Profile]\nServo1.Name=a\x01" "b\n");
        // The lower end, 100, is what gets this refused; 2200 is accepted as an upper end in
        // knees().
        QTest::newRow("limits outside the board's range") << QByteArray("[Profile]\nServo1.Limits=100-2200\n");
        QTest::newRow("limits reversed") << QByteArray("[Profile]\nServo1.Limits=2200-800\n");
        QTest::newRow("trim too large") << QByteArray("[Profile]\nServo1.Trim=301\n");
        QTest::newRow("trim no number") << QByteArray("[Profile]\nServo1.Trim=left\n");
        QTest::newRow("negative speed") << QByteArray("[Profile]\nServo1.Speed=-1\n");
        QTest::newRow("line without =") << QByteArray("[Profile]\nServo1.Trim\n");
    }
    void refused()
    {
        QFETCH(QByteArray, text);
        QString error;
        QVERIFY(!RobotProfile::fromText(text, &error));
        QVERIFY(!error.isEmpty());
    }

    // A profile replaces every channel's setup of config.ini and its mirror pairs; the
    // rest of the file stays.
    void movesBetweenConfigs()
    {
        QTemporaryDir dir;
        Settings a(dir.filePath(QStringLiteral("a.ini")));
        // knees() has no channel 5, so applying it must put this channel back to the defaults,
        // while the language, which no profile holds, must survive.
        QVERIFY(a.setChannelSetup(5, {{600, 2400}, 10, 100, QStringLiteral("old")}));
        QVERIFY(a.setValue(Settings::kLang, QStringLiteral("English")));
        const RobotProfile p = knees();
        QVERIFY(p.applyTo(a));
        QCOMPARE(RobotProfile::fromSettings(a), p);
        QCOMPARE(a.channelSetup(5), ChannelSetup{});
        QCOMPARE(a.language(), QStringLiteral("English"));

        const QString path = dir.filePath(QStringLiteral("robot.ini"));
        QString error;
        QVERIFY2(p.save(path, &error), qPrintable(error));
        const std::optional<RobotProfile> loaded = RobotProfile::load(path, &error);
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE(*loaded, p);
        QVERIFY(!RobotProfile::load(dir.filePath(QStringLiteral("missing.ini")), &error));
    }
};

QTEST_GUILESS_MAIN(TestRobotProfile)
#include "tst_robotprofile.moc"
