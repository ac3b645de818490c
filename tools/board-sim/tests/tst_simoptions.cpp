/*
 * Checks the simulator's command line by passing argument lists to the parser, with no process
 * started. The parser fills an options object and returns a status with a text; the tests look at
 * both. One test sets nearly everything, one pins the defaults, one runs a table of refused
 * command lines, and one compares the help text with the known options. The program name comes
 * first in each list, as in a real argument list.
 */
#include "simoptions.h"

#include <QTest>

using namespace std::chrono_literals;

class TestSimOptions : public QObject
{
    Q_OBJECT

private slots:
    void fullCommandLine();
    void defaults();
    void badOptions_data();
    void badOptions();
    void helpListsEveryOption();
};

void TestSimOptions::fullCommandLine()
{
    SimOptions o;
    // Each value differs from its default, so an option that was parsed but not stored would show
    // up below.
    const auto r = SimOptions::parse(
        {"sim", "--tcp", "0", "--pty", "--model", "uart2216", "--firmware", "V1180101", "--chunk", "3",
         "--log", "rx.bin", "--timelog", "t.log", "--latency", "25", "--silence", "--garbage", "--seed",
         "77", "--flood", "4096", "--drop-after", "2", "--storage", "files", "--format-time", "40",
         "--file-list", "lines", "--key-events", "7U, 7D,123D", "--key-interval", "40", "--key-repeat",
         "--fault", "stall", "--fault-on", "#FList", "--fault-time", "250"},
        o);
    QCOMPARE(r.status, SimOptions::Status::Ok);
    // Port 0 is a given value, not a missing one: the optional must hold 0 here, while it stays
    // empty when --tcp is left out.
    QCOMPARE(o.tcpPort, std::optional<quint16>(0));
    QVERIFY(o.pty);
    QCOMPARE(o.model, BoardModel::Uart2216);
    QCOMPARE(o.firmware, QStringLiteral("V1180101"));
    QCOMPARE(o.logFile, QStringLiteral("rx.bin"));
    QCOMPARE(o.timeLogFile, QStringLiteral("t.log"));
    QCOMPARE(o.faults.chunkSize, 3);
    QCOMPARE(o.faults.latency, 25ms);
    QVERIFY(o.faults.silence && o.faults.garbage);
    QCOMPARE(o.faults.seed, 77u);
    QCOMPARE(o.faults.floodBytes, 4096);
    QCOMPARE(o.faults.dropAfter, 2);
    QCOMPARE(o.board.storageDir, QStringLiteral("files"));
    QCOMPARE(o.board.formatTime, 40ms);
    QCOMPARE(o.board.fileListForm, BoardOptions::FileListForm::Lines);
    // The blank after the comma in "7U, 7D,123D" is dropped, and a three-digit key code is still
    // accepted.
    QCOMPARE(o.board.keyEvents, (QByteArrayList{"7U", "7D", "123D"}));
    QCOMPARE(o.board.keyInterval, 40ms);
    QVERIFY(o.board.keyRepeat);
    QCOMPARE(o.faults.exchangeFault, ExchangeFault::Kind::Stall);
    QCOMPARE(o.faults.faultOn, QByteArray("#FList"));
    QCOMPARE(o.faults.faultTime, 250ms);
}

void TestSimOptions::defaults()
{
    SimOptions o;
    // One transport is the least a command line needs, so --pty is given and the rest keeps its
    // default.
    QCOMPARE(SimOptions::parse({"sim", "--pty"}, o).status, SimOptions::Status::Ok);
    QVERIFY(!o.tcpPort);
    QCOMPARE(o.model, BoardModel::Plain);
    QCOMPARE(o.firmware, QStringLiteral("V1170316"));
    // 0 means that replies are not split. It can't be asked for with --chunk, which refuses 0.
    QCOMPARE(o.faults.chunkSize, 0);
    QCOMPARE(o.faults.dropAfter, 0);
    QVERIFY(!o.faults.silence && !o.faults.garbage);
    QVERIFY(o.board.storageDir.isEmpty());
    QCOMPARE(o.board.formatTime, 1500ms);
    QCOMPARE(o.board.fileListForm, BoardOptions::FileListForm::Json);
    QVERIFY(o.board.keyEvents.isEmpty());
    QCOMPARE(o.board.keyInterval, 500ms);
    QVERIFY(!o.board.keyRepeat);
    QCOMPARE(o.faults.exchangeFault, ExchangeFault::Kind::None);
    // The time has its default even when no fault is chosen, so --fault alone is enough to get a
    // working one.
    QCOMPARE(o.faults.faultTime, 3000ms);
}

void TestSimOptions::badOptions_data()
{
    QTest::addColumn<QStringList>("args");
    // The model name is a good one, so the missing --tcp or --pty is what must be refused.
    QTest::newRow("no transport") << QStringList{"--model", "uart"};
    QTest::newRow("unknown option") << QStringList{"--pty", "--bogus"};
    QTest::newRow("positional") << QStringList{"--pty", "extra"};
    // One more than the largest 16-bit port, 65535; a plain cast would turn it into 0 and pass.
    QTest::newRow("port too big") << QStringList{"--tcp", "65536"};
    // Starts with digits, so a parser that stops at the first other character would accept it as
    // 60.
    QTest::newRow("port not a number") << QStringList{"--tcp", "60x"};
    QTest::newRow("missing value") << QStringList{"--tcp"};
    // Model names are matched with their case: "uart" is accepted, "UART" is not.
    QTest::newRow("unknown model") << QStringList{"--pty", "--model", "UART"};
    QTest::newRow("chunk zero") << QStringList{"--pty", "--chunk", "0"};
    QTest::newRow("negative latency") << QStringList{"--pty", "--latency", "-5"};
    QTest::newRow("drop-after zero") << QStringList{"--pty", "--drop-after", "0"};
    QTest::newRow("flood zero") << QStringList{"--pty", "--flood", "0"};
    // The firmware text becomes part of the identity reply, and a line end in it would split that
    // reply into two lines.
    QTest::newRow("firmware with line end") << QStringList{"--pty", "--firmware", "V1\r\n#X"};
    QTest::newRow("empty log name") << QStringList{"--pty", "--log", ""};
    QTest::newRow("empty storage folder") << QStringList{"--pty", "--storage", ""};
    QTest::newRow("format time not a number") << QStringList{"--pty", "--format-time", "1s"};
    QTest::newRow("unknown list form") << QStringList{"--pty", "--file-list", "xml"};
    QTest::newRow("key without U or D") << QStringList{"--pty", "--key-events", "7"};
    QTest::newRow("key ended otherwise") << QStringList{"--pty", "--key-events", "7U,7X"};
    QTest::newRow("key code not a number") << QStringList{"--pty", "--key-events", "AU"};
    // One digit more than the longest accepted code, such as 123D.
    QTest::newRow("key code too long") << QStringList{"--pty", "--key-events", "1234D"};
    // An empty entry between commas is an error and is not skipped.
    QTest::newRow("empty key entry") << QStringList{"--pty", "--key-events", "7U,,7D"};
    QTest::newRow("no key events") << QStringList{"--pty", "--key-events", ""};
    // Key events are given here so that the interval itself is at fault; the next two rows leave
    // them out, as the options that depend on them must then be refused.
    QTest::newRow("key interval zero") << QStringList{"--pty", "--key-events", "7U", "--key-interval", "0"};
    QTest::newRow("key interval alone") << QStringList{"--pty", "--key-interval", "100"};
    QTest::newRow("key repeat alone") << QStringList{"--pty", "--key-repeat"};
    QTest::newRow("unknown fault") << QStringList{"--pty", "--fault", "fire"};
    QTest::newRow("fault-on alone") << QStringList{"--pty", "--fault-on", "#FList"};
    QTest::newRow("fault-time alone") << QStringList{"--pty", "--fault-time", "100"};
    // A valid --fault is present in this row and the next, so the refusal comes from the other
    // value and not from a missing fault.
    QTest::newRow("empty fault-on") << QStringList{"--pty", "--fault", "cut", "--fault-on", ""};
    QTest::newRow("fault-time zero") << QStringList{"--pty", "--fault", "slow", "--fault-time", "0"};
}

void TestSimOptions::badOptions()
{
    QFETCH(QStringList, args);
    args.prepend("sim");
    SimOptions o;
    // A mark that parse must leave alone: on an error the caller's options stay as they were, not
    // half filled in.
    o.firmware = "untouched";
    const auto r = SimOptions::parse(args, o);
    QCOMPARE(r.status, SimOptions::Status::Error);
    // The text is what the user gets to read, so an error without one would leave them guessing.
    QVERIFY(!r.text.isEmpty());
    QCOMPARE(o.firmware, QStringLiteral("untouched"));
}

void TestSimOptions::helpListsEveryOption()
{
    SimOptions o;
    // No transport is given, yet the result is Help and not an error, so help comes before the
    // check for --tcp or --pty.
    const auto r = SimOptions::parse({"sim", "--help"}, o);
    QCOMPARE(r.status, SimOptions::Status::Help);
    // A new option has to be added to this list by hand, otherwise its absence from the help goes
    // unnoticed.
    for (const char *name : {"--tcp", "--pty", "--model", "--firmware", "--chunk", "--log", "--timelog",
                             "--latency", "--silence", "--garbage", "--seed", "--flood", "--drop-after",
                             "--storage", "--format-time", "--file-list", "--key-events", "--key-interval",
                             "--key-repeat", "--fault", "--fault-on", "--fault-time"})
        QVERIFY2(r.text.contains(QLatin1String(name)), name);
    // The names come from ExchangeFault itself, so a newly added kind must appear in the help
    // without a change here.
    for (const QString &kind : ExchangeFault::kindNames())
        QVERIFY2(r.text.contains(kind), qPrintable(kind));
}

// The parser needs no window system, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestSimOptions)
#include "tst_simoptions.moc"
