// The korvand executable itself, started the way a user starts it.
#include "boardsim.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
// Starts the korvand program as a separate process and judges it from outside: exit code, output
// streams, lines reaching a simulated board, and the config file left on disk. The first test runs
// options that end by themselves, the second connects to a simulated board, and the third stops
// the program with a signal and reads what it saved. The two tests that open a window give it a
// temporary config directory and the offscreen platform, so they need no display.
const QString kProgram = QStringLiteral(KORVAND_BIN_DIR "/korvand");

// Whether the process has its own handler for SIGTERM (the SigCgt mask in /proc).
bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The label "SigCgt:" is 7 characters long, and the rest is a hex mask in which signal n
        // has bit n - 1. SIGTERM is 15, so a mask of 4000 shifted right by 14 gives 1.
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}
} // namespace

class TestE2eCli final : public QObject
{
    Q_OBJECT

private slots:
    void informationalOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::newRow("version") << QStringList{"--version"} << 0 << "KORVAND " KORVAND_VERSION;
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--connect";
        // The address has no port, so the program has to refuse it with exit code 2 instead of
        // opening a window.
        QTest::newRow("bad option") << QStringList{"--connect", "tcp://nohost"} << 2 << "";
    }
    void informationalOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QProcess p;
        p.start(kProgram, args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(stdoutHas));
        // A refused option must also say why, and on stderr.
        if (exitCode != 0)
            QVERIFY(!p.readAllStandardError().isEmpty());
    }

    void connectsToTheBoardFromTheCommandLine()
    {
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        // The two flags pick the link the simulator offers: TCP first, then pseudo-terminal.
        QVERIFY(sim.start(true, false));
        QTemporaryDir dir;
        QProcess korvand;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        korvand.setProcessEnvironment(env);
        korvand.start(kProgram, {QStringLiteral("--connect"), sim.tcpUrl(), QStringLiteral("--config-dir"), dir.path()});
        QVERIFY(korvand.waitForStarted());
        // The identity query is the first line a connected window sends, so its arrival proves
        // that --connect was acted on.
        QTRY_COMPARE_WITH_TIMEOUT(sim.receivedLines().size(), 1, 10000);
        QVERIFY(sim.receivedLines().constFirst().startsWith(QLatin1StringView("#Veri+")));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("config.ini"))));
        korvand.terminate();
        QVERIFY(korvand.waitForFinished(5000));
    }

    // A logout or Ctrl+C closes the window as its close box does, so the panel is saved.
    void terminationSavesLikeClosing()
    {
        QTemporaryDir dir;
        QProcess korvand;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        korvand.setProcessEnvironment(env);
        korvand.start(kProgram, {QStringLiteral("--config-dir"), dir.path()});
        QVERIFY(korvand.waitForStarted());
        // The window is built and the program now turns the signal into a close.
        QTRY_VERIFY_WITH_TIMEOUT(catchesSigterm(korvand.processId()), 10000);
        // On Unix this sends SIGTERM. Sent before the handler is installed, it would kill the
        // process at once and nothing would be saved, hence the wait above.
        korvand.terminate();
        QVERIFY(korvand.waitForFinished(5000));
        // A process killed by the signal would report CrashExit; NormalExit with code 0 means that
        // it ended by its own route.
        QCOMPARE(korvand.exitStatus(), QProcess::NormalExit);
        QCOMPARE(korvand.exitCode(), 0);
        QFile ini(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("ServoSet=#1SV1X5Y5P1500D0#2SV1"));
        QVERIFY(text.contains("Servo32.Color=Lightskyblue"));
    }
};

QTEST_GUILESS_MAIN(TestE2eCli)
#include "tst_e2e_cli.moc"
