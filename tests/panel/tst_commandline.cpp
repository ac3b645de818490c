/*
 * Checks the translation between a panel pose, meaning the pulse and visibility of each channel,
 * and servo command lines. CmdtoServoPosition() applies a line to a pose, PanelLine() writes the
 * shown channels as a line, and addtocmd() writes only those that changed since the previous Add
 * unless told to write all. For that comparison a CommandLines object remembers the pose of the
 * last Add, so the order of Adds matters. Reading is lenient: odd numbers are limited or cut
 * short, and unusable groups are skipped.
 */
#include "panel/commandlines.h"

#include <QTest>

#include <climits>

namespace {

// Every channel at a value no line in the tables uses, so untouched channels show.
PanelPose startPose()
{
    PanelPose pose;
    for (int n = 1; n <= PanelPose::kChannels; ++n) {
        pose.ch[n].P = 1234;
        pose.ch[n].shown = n % 2 == 1; // visibility must not matter when applying
    }
    return pose;
}

CommandLines::Pulses references()
{
    // Channel 5 has its own reference, and none equals the 1234 of the start pose. A relative move
    // starting from the wrong channel or from the current pulse thus gives a visibly wrong result:
    // #5P+20 must give 1500, not 1520 or 1254.
    CommandLines::Pulses r{};
    r.fill(1500);
    r[5] = 1480;
    return r;
}

// "5=1800" sets a pulse, "+5" shows and "-5" hides channel 5.
void applyMoves(PanelPose &pose, const QString &moves)
{
    // Skipping empty parts makes an empty string mean "no moves". Channel numbers are used as
    // indexes unchecked, so the tables must stay within 1 to 32.
    for (const QString &m : moves.split(u' ', Qt::SkipEmptyParts)) {
        if (m.startsWith(u'+') || m.startsWith(u'-')) {
            // Only the visibility changes; the pulse is kept, so a channel can be moved while
            // hidden and shown later.
            pose.ch[m.mid(1).toInt()].shown = m.startsWith(u'+');
        } else {
            const QStringList kv = m.split(u'=');
            pose.ch[kv[0].toInt()].P = kv[1].toInt();
        }
    }
}

} // namespace

class TestCommandLine final : public QObject
{
    Q_OBJECT

private slots:
    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "1500" << 1500;
        QTest::newRow("blanks before") << " \t 1500" << 1500;
        QTest::newRow("blanks then sign") << "  -15" << -15;
        QTest::newRow("plus") << "+20" << 20;
        QTest::newRow("trailing text") << "1500abc" << 1500;
        // Reading ends at the first character after the digits that is not a digit, so 00 is not
        // joined on.
        QTest::newRow("blank inside ends") << "15 00" << 15;
        QTest::newRow("no digits") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // Numbers too large for an int stop at its ends instead of wrapping, which would turn a
        // huge pulse into an arbitrary one.
        QTest::newRow("huge") << "99999999999999999999" << INT_MAX;
        QTest::newRow("huge negative") << "-99999999999999999999" << INT_MIN;
    }
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(CommandLines::readNumber(text), value);
    }

    void CmdtoServoPosition_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QList<int>>("pulses");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<QString>("time");

        using L = QList<int>;
        QTest::newRow("absolute") << "#1P1500#2P1600T1000" << true << L{1, 2} << L{1500, 1600} << true << "1000";
        QTest::newRow("relative plus") << "#5P+20T500" << true << L{5} << L{1500} << true << "500";
        QTest::newRow("relative minus") << "#5P-20T500" << true << L{5} << L{1460} << true << "500";
        // An offset of zero is not "no change": the channel goes to its reference of 1480, away
        // from the current 1234.
        QTest::newRow("relative zero") << "#5P+0T500" << true << L{5} << L{1480} << true << "500";
        QTest::newRow("relative mixed") << "#1P+20#2P-15T1000" << true << L{1, 2} << L{1520, 1485} << true << "1000";
        QTest::newRow("relative blank after sign") << "#5P+ 20T1" << true << L{5} << L{1500} << true << "1";
        // An unknown channel costs only its own group; the following ones are still applied.
        QTest::newRow("channel 40 skipped") << "#40P1500#1P1600T100" << true << L{1} << L{1600} << true << "100";
        QTest::newRow("above range") << "#1P3000T100" << true << L{1} << L{2500} << true << "100";
        QTest::newRow("below range") << "#1P100T100" << true << L{1} << L{500} << true << "100";
        // 1480 - 2000 = -520 is raised to 500.
        QTest::newRow("relative below range") << "#5P-2000T1" << true << L{5} << L{500} << true << "1";
        QTest::newRow("huge absolute") << "#1P99999999999999999999T1" << true << L{1} << L{2500} << true << "1";
        // The offset is read as INT_MAX, and adding 1480 to that in an int would overflow. The
        // result still has to come out as the maximum.
        QTest::newRow("huge positive offset") << "#5P+99999999999999999999" << true << L{5} << L{2500} << false << "";
        QTest::newRow("huge negative offset") << "#5P-99999999999999999999" << true << L{5} << L{500} << false << "";
        // Text without digits reads as 0 and is then raised to 500, so the channel does move.
        QTest::newRow("no digits reads 0") << "#1PabcT1" << true << L{1} << L{500} << true << "1";
        QTest::newRow("trailing text and blanks")
            << "#1P1600abc#2P 1700" << true << L{1, 2} << L{1600, 1700} << false << "";
        // Without a T the result carries no time at all. This differs from the next row, where a T
        // with nothing behind it gives an empty time.
        QTest::newRow("no T keeps time") << "#1P1500#2P1600" << true << L{1, 2} << L{1500, 1600} << false << "";
        QTest::newRow("empty time") << "#1P1500T" << true << L{1} << L{1500} << true << "";
        // The time is handed on as text and is not checked for being a number.
        QTest::newRow("time is text") << "#1P1500T08x" << true << L{1} << L{1500} << true << "08x";
        QTest::newRow("line end cut from time")
            << "#1P1500#2P1700T1000\r\n" << true << L{1, 2} << L{1500, 1700} << true << "1000";
        // Everything behind the first T belongs to the time, so the group for channel 2 is not
        // applied.
        QTest::newRow("first T ends groups") << "#1P1500T100#2P1600" << true << L{1} << L{1500} << true << "100#2P1600";
        // The channel is listed once, although it was set twice.
        QTest::newRow("last of a channel wins") << "#1P1500#1P1600" << true << L{1} << L{1600} << false << "";
        // A channel must be written as a plain number from 1 to 32: a leading zero, blank or sign,
        // or a trailing letter, makes the group count for nothing. Only channel 6 remains.
        QTest::newRow("bad channel texts")
            << "#01P1500# 2P1500#+3P1500#0P1500#33P1500#P1500#4xP1500#6P1600" << true << L{6} << L{1600} << false << "";
        // Groups before the broken one keep their effect.
        QTest::newRow("group without P stops") << "#1P1500#2" << true << L{1} << L{1500} << false << "";
        // Applied does not mean that something moved: this line is accepted with an empty channel
        // list.
        QTest::newRow("P before any #") << "P#" << true << L{} << L{} << false << "";
        QTest::newRow("MP3") << "#MP3=0001" << false << L{} << L{} << false << "";
        QTest::newRow("MP3 pause") << "#MP3-Pause" << false << L{} << L{} << false << "";
        QTest::newRow("delay") << "#Delay=5" << false << L{} << L{} << false << "";
        // LED anywhere rules the line out, even behind a valid group; channel 1 must stay where it
        // was.
        QTest::newRow("LED") << "#1P1500LEDT100" << false << L{} << L{} << false << "";
        QTest::newRow("lower case is other text") << "#1p1500t100" << false << L{} << L{} << false << "";
        QTest::newRow("no #") << "1P1500T100" << false << L{} << L{} << false << "";
        QTest::newRow("empty") << "" << false << L{} << L{} << false << "";
    }
    void CmdtoServoPosition()
    {
        QFETCH(QString, line);
        QFETCH(bool, applied);
        QFETCH(QList<int>, channels);
        QFETCH(QList<int>, pulses);
        QFETCH(bool, hasTime);
        QFETCH(QString, time);

        PanelPose pose = startPose();
        // Only the pulses listed in the row are changed in this copy. Comparing all channels with
        // it later also catches stray writes to other channels, to visibility and to R.
        PanelPose expected = pose;
        for (qsizetype i = 0; i < channels.size(); ++i)
            expected.ch[channels[i]].P = pulses[i];

        const CommandLines::ApplyResult r = CommandLines::CmdtoServoPosition(line, pose, references());
        QCOMPARE(r.applied, applied);
        QCOMPARE(r.channels, channels);
        QCOMPARE(r.time.has_value(), hasTime);
        if (hasTime)
            QCOMPARE(*r.time, time);
        for (int n = 1; n <= PanelPose::kChannels; ++n) {
            QCOMPARE(pose.ch[n].P, expected.ch[n].P);
            QCOMPARE(pose.ch[n].shown, expected.ch[n].shown);
            QCOMPARE(pose.ch[n].R, expected.ch[n].R);
        }
    }

    void CmdtoServoPosition_slider_range()
    {
        // Limiting uses each channel's own slider range: 3000 becomes 2200 on channel 3, but 2500
        // on channel 4 with its defaults.
        PanelPose pose;
        pose.ch[3].minimum = 800;
        pose.ch[3].maximum = 2200;
        CommandLines::CmdtoServoPosition(QStringLiteral("#3P3000#4P3000"), pose, references());
        QCOMPARE(pose.ch[3].P, 2200);
        QCOMPARE(pose.ch[4].P, 2500);
    }

    // Each step: moves before the Add, yesorno, the line expected ("" when refused).
    // All channels start hidden at 1500, the time box holds "800".
    void addtocmd_data()
    {
        QTest::addColumn<QStringList>("steps");
        const QString first = QStringLiteral("1=1500 2=1600 3=1700 +1 +2 +3|1|#1P1500#2P1600#3P1700T800");
        QTest::newRow("first Add writes every shown channel") << QStringList{first};
        QTest::newRow("unchanged pose refused") << QStringList{first, QStringLiteral("|0|")};
        QTest::newRow("changed channel only")
            << QStringList{first, QStringLiteral("|0|"), QStringLiteral("2=1650|0|#2P1650T800")};
        // The comparison is with the last Add, not the first. After 1650 was written, going back
        // to 1600 is a change again.
        QTest::newRow("moved back counts as change")
            << QStringList{first, QStringLiteral("2=1650|0|#2P1650T800"), QStringLiteral("2=1600|0|#2P1600T800")};
        QTest::newRow("yesorno writes unchanged channels")
            << QStringList{first, QStringLiteral("|1|#1P1500#2P1600#3P1700T800")};
        // Channel 4 did change, but a hidden channel is never written, which leaves nothing to
        // add.
        QTest::newRow("moved hidden channel not written") << QStringList{first, QStringLiteral("4=1800|0|")};
        QTest::newRow("hidden channel shown again after a change")
            << QStringList{first, QStringLiteral("4=1800 +4|0|#4P1800T800")};
        // Even a refused Add stores 1800 for channel 4. Showing the channel afterwards is no
        // change, so its move never reaches a line.
        QTest::newRow("refused Add takes the pose as base")
            << QStringList{first, QStringLiteral("4=1800|0|"), QStringLiteral("+4|0|")};
        QTest::newRow("hidden change absorbed by another Add")
            << QStringList{first, QStringLiteral("4=1800 2=1650|0|#2P1650T800"), QStringLiteral("+4|0|")};
        QTest::newRow("hidden channel unchanged since the last Add")
            << QStringList{first, QStringLiteral("-2|0|"), QStringLiteral("+2|0|")};
        // Writing unchanged channels still needs a shown one; with none the Add is refused.
        QTest::newRow("no channel shown") << QStringList{QStringLiteral("|1|")};
        // Channel 32 was never moved from 1500, yet it is written: what is remembered before the
        // first Add must not equal a real pose.
        QTest::newRow("before any Add every shown channel differs")
            << QStringList{QStringLiteral("+32|0|#32P1500T800")};
    }
    void addtocmd()
    {
        QFETCH(QStringList, steps);
        // One object serves all steps of a row, because each step is compared with what the one
        // before it stored.
        CommandLines lines;
        PanelPose pose;
        for (int n = 1; n <= PanelPose::kChannels; ++n)
            pose.ch[n].shown = false;

        for (const QString &step : steps) {
            // Empty parts are kept here, so "|0|" still gives three: no moves, yesorno off, no
            // line expected.
            const QStringList parts = step.split(u'|');
            applyMoves(pose, parts[0]);
            const CommandLines::AddResult r = lines.addtocmd(parts[1] == u"1", pose, QStringLiteral("800"));
            const QString &expected = parts[2];
            QCOMPARE(r.line, expected);
            QCOMPARE(r.added, !expected.isEmpty());
            if (expected.isEmpty()) {
                QCOMPARE(r.toastKey, QStringLiteral("Tmain.CMDnochange"));
                QCOMPARE(r.toastSeconds, 2);
            } else {
                QVERIFY(r.toastKey.isEmpty());
            }
            // Both arrays must hold the whole pose after each Add, including hidden channels and
            // refused Adds. The next comparison builds on them.
            for (int n = 1; n <= PanelPose::kChannels; ++n) {
                QCOMPARE(lines.Servopointtemp1[n], pose.ch[n].P);
                QCOMPARE(lines.Servopointtemp2[n], pose.ch[n].P);
            }
        }
    }

    void addtocmd_empty_time()
    {
        CommandLines lines;
        PanelPose pose;
        // A fresh pose shows all 32 channels at 1500. The T is written even when the time is
        // empty.
        const CommandLines::AddResult r = lines.addtocmd(true, pose, QString());
        QVERIFY(r.line.startsWith(QStringLiteral("#1P1500#2P1500")));
        QVERIFY(r.line.endsWith(QStringLiteral("#32P1500T")));
    }

    // Rows count from 0 and their numbers from 1. Two digits are the minimum width, so row 99
    // becomes 100 uncut.
    void rowNumber_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("number");
        QTest::newRow("first") << 0 << "01";
        QTest::newRow("ninth") << 8 << "09";
        QTest::newRow("99th") << 98 << "99";
        QTest::newRow("100th") << 99 << "100";
        QTest::newRow("101st") << 100 << "101";
    }
    void rowNumber()
    {
        QFETCH(int, row);
        QFETCH(QString, number);
        QCOMPARE(CommandLines::rowNumber(row), number);
    }

    void PanelLine()
    {
        PanelPose pose;
        for (int n = 1; n <= PanelPose::kChannels; ++n)
            pose.ch[n].shown = false;
        // With no channel shown, the line consists of the time alone.
        QCOMPARE(CommandLines::PanelLine(pose, QStringLiteral("800")), QStringLiteral("T800"));
        QVERIFY(CommandLines::panelChannels(pose).isEmpty());

        // Channel 5 is moved but stays hidden, so it must be missing from the line.
        applyMoves(pose, QStringLiteral("+3 3=600 +12 12=2500 5=900"));
        QCOMPARE(CommandLines::PanelLine(pose, QStringLiteral("1000")), QStringLiteral("#3P600#12P2500T1000"));

        // A built line applies back to the same pose.
        PanelPose back;
        // The way back gives the same pulses only because 600 and 2500 lie within the default
        // slider range of the fresh pose; a narrower one would limit them.
        CommandLines::CmdtoServoPosition(CommandLines::PanelLine(pose, QStringLiteral("1000")), back, references());
        QCOMPARE(back.ch[3].P, 600);
        QCOMPARE(back.ch[12].P, 2500);
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
