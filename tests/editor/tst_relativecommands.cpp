/*
 * Checks the text conversion between absolute servo positions and signed offsets from a reference
 * kept per channel. Each data row gives a command line and a short list of references, which
 * refs() turns into the table passed to CmdtoXD() or XDtocmd(), and the resulting line is compared
 * character by character. A round trip then joins both directions, and the last test converts a
 * whole list. The tests share no state and need no window.
 */
#include "editor/relativecommands.h"

#include <QTest>

namespace {

using Pulses = RelativeCommands::Pulses;

// Every reference at 1500; "2=1400" moves channel 2's.
Pulses refs(const QString &changes = QString())
{
    // The table is indexed by channel number. An empty string has no parts and leaves every entry
    // at 1500. Each part needs the form number=number with a valid index, since nothing here
    // checks it.
    Pulses r{};
    r.fill(1500);
    for (const QString &c : changes.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList kv = c.split(u'=');
        r[kv[0].toInt()] = kv[1].toInt();
    }
    return r;
}

} // namespace

class TestRelativeCommands final : public QObject
{
    Q_OBJECT

private slots:
    // The offset is the position minus the channel's reference: 1520 - 1500 gives +20 and 1480 -
    // 1500 gives -20. Groups that cannot be converted are left out, while lines of other kinds
    // come back unchanged.
    void CmdtoXD_data()
    {
        QTest::addColumn<QString>("references");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("relative");
        QTest::newRow("two groups") << ""
                                    << "#1P1520#2P1480T1000"
                                    << "#1P+20#2P-20T1000";
        // Zero still gets a plus, because the sign is what tells a relative group from an absolute
        // one.
        QTest::newRow("zero is signed") << ""
                                        << "#1P1500T500"
                                        << "#1P+0T500";
        // Channel 2 is measured from its own 1400, so 1380 gives -20, while channel 1 still uses
        // 1500.
        QTest::newRow("own reference") << "2=1400"
                                       << "#1P1500#2P1380T100"
                                       << "#1P+0#2P-20T100";
        QTest::newRow("already relative") << ""
                                          << "#1P+20T1000"
                                          << "#1P+20T1000";
        // One signed group is enough to treat the whole line as relative, so the unsigned 1500
        // beside it also stays as it is.
        QTest::newRow("already relative, negative") << ""
                                                    << "#1P1500#2P-20T1000"
                                                    << "#1P1500#2P-20T1000";
        QTest::newRow("channel 0 left out") << ""
                                            << "#0P1500#1P1500T100"
                                            << "#1P+0T100";
        QTest::newRow("channel 40 left out") << ""
                                             << "#1P1600#40P1500T100"
                                             << "#1P+100T100";
        // The number must be written without padding: "#01" is dropped, not read as channel 1.
        QTest::newRow("leading zero is no channel") << ""
                                                    << "#01P1500#2P1500T100"
                                                    << "#2P+0T100";
        QTest::newRow("empty time kept") << ""
                                         << "#1P1500T"
                                         << "#1P+0T";
        QTest::newRow("no time part") << ""
                                      << "#1P1520#2P1480"
                                      << "#1P+20#2P-20";
        // Only the time at the end of the line survives; the T9 inside the first group is lost.
        QTest::newRow("T inside a group") << ""
                                          << "#1P1500T9#2P1600T200"
                                          << "#1P+0#2P+100T200";
        QTest::newRow("board command") << ""
                                       << "#255PULK"
                                       << "#255PULK";
        // When no group is left, the original line comes back instead of a bare "T100".
        QTest::newRow("no usable group") << ""
                                         << "#0P1500T100"
                                         << "#0P1500T100";
        QTest::newRow("sound") << ""
                               << "#MP3=0001"
                               << "#MP3=0001";
        QTest::newRow("sound stop") << ""
                                    << "#MP3-Pause"
                                    << "#MP3-Pause";
        QTest::newRow("delay") << ""
                               << "#Delay=5"
                               << "#Delay=5";
        // A single LED part keeps the whole line unchanged, including its ordinary servo group.
        QTest::newRow("LED") << ""
                             << "#1P1500#LED=1T100"
                             << "#1P1500#LED=1T100";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // 2147483647 - (-2147483648) is 4294967295, which does not fit in 32 bits, so the
        // subtraction needs a wider type.
        QTest::newRow("wide values") << "1=-2147483648"
                                     << "#1P2147483647T1"
                                     << "#1P+4294967295T1";
    }

    void CmdtoXD()
    {
        QFETCH(QString, references);
        QFETCH(QString, line);
        QFETCH(QString, relative);
        QCOMPARE(RelativeCommands::CmdtoXD(line, refs(references)), relative);
    }

    // The way back adds the reference to each offset: 1500 + 20 gives 1520. Channel 0 is left out
    // here as well, and lines without servo groups pass through.
    void XDtocmd_data()
    {
        QTest::addColumn<QString>("references");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("absolute");
        QTest::newRow("two groups") << ""
                                    << "#1P+20#2P-20T1000"
                                    << "#1P1520#2P1480T1000";
        QTest::newRow("own reference") << "2=1400"
                                       << "#1P+20#2P-20T1000"
                                       << "#1P1520#2P1380T1000";
        // There is no counterpart to the "already relative" check: an unsigned 1500 is added to
        // the reference and gives 3000. Converting an absolute line therefore changes its
        // positions.
        QTest::newRow("unsigned is an offset") << ""
                                               << "#1P1500T1000"
                                               << "#1P3000T1000";
        QTest::newRow("plus zero") << ""
                                   << "#1P+0T500"
                                   << "#1P1500T500";
        QTest::newRow("channel 0 left out") << ""
                                            << "#0P+0#1P+0T100"
                                            << "#1P1500T100";
        QTest::newRow("no time part") << ""
                                      << "#1P+20#2P-20"
                                      << "#1P1520#2P1480";
        QTest::newRow("board command") << ""
                                       << "#255PULK"
                                       << "#255PULK";
        QTest::newRow("sound") << ""
                               << "#MP3=0001"
                               << "#MP3=0001";
        QTest::newRow("sound stop") << ""
                                    << "#MP3-Pause"
                                    << "#MP3-Pause";
        QTest::newRow("delay") << ""
                               << "#Delay=5"
                               << "#Delay=5";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // The sum 2147483647 + 2147483647 is 4294967294, again beyond a 32-bit int.
        QTest::newRow("wide values") << "1=2147483647"
                                     << "#1P+2147483647T1"
                                     << "#1P4294967294T1";
    }

    void XDtocmd()
    {
        QFETCH(QString, references);
        QFETCH(QString, line);
        QFETCH(QString, absolute);
        QCOMPARE(RelativeCommands::XDtocmd(line, refs(references)), absolute);
    }

    // Relative and back gives the line again, whatever the references.
    void roundTrip()
    {
        // Both directions must use the same table. The offsets in between are +67 for channel 1
        // (1500 - 1433), +1600 for channel 7 (2500 - 900) and -600 for channel 32 (1500 - 2100).
        const Pulses r = refs("1=1433 7=900 32=2100");
        const QString line = QStringLiteral("#1P1500#7P2500#32P500T800");
        QCOMPARE(RelativeCommands::XDtocmd(RelativeCommands::CmdtoXD(line, r), r), line);
    }

    void MenuChangetoxd()
    {
        // Converts line by line and keeps count and order. The list mixes an absolute line with a
        // relative one, a sound and a delay, and only the absolute line may change.
        const QStringList list{"#1P1520#2P1480T1000", "#1P+20T1000", "#MP3=0001", "#Delay=5"};
        const QStringList expected{"#1P+20#2P-20T1000", "#1P+20T1000", "#MP3=0001", "#Delay=5"};
        QCOMPARE(RelativeCommands::MenuChangetoxd(list, refs()), expected);
    }
};

// The conversion works on strings alone, so no application object is created.
QTEST_APPLESS_MAIN(TestRelativeCommands)
#include "tst_relativecommands.moc"
