// korvand-cli end to end: the real tool against the simulated board over TCP and a
// pseudo-terminal, beside the real window doing the same operations.
#include "boardfiles.h"
#include "boardsim.h"
#include "windowprobe.h"

#include "boardsettings/boardsettingscontroller.h"
#include "boardsettings/boardsettingsfeature.h"
#include "editor/commandlistmodel.h"
#include "editor/hostplayback.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <unistd.h>

namespace {

// An absolute path fixed at compile time, so the tool under test is the built one and PATH plays
// no part.
const QString kCli = QStringLiteral(KORVAND_BIN_DIR "/korvand-cli");
// Four rows, the third a pause. The pause counts as a row sent to the board: the play case waits
// for four received commands, not three.
const QStringList kRows{"#1P1500T100", "#2P1600T50", "#Delay=100", "#1P1200#2P1800T80"};

// What one finished run left behind. A default-made Run has status -1 and empty texts, which no
// expected status in these tests (0, 1 or 2) can match.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the tool to its end with a fresh settings folder (English unless a config.ini
// is put there), without a display.
Run cli(const QStringList &args, const QString &configDir, int timeoutMs = 30000, const QStringList &wrapper = {})
{
    // The display variables are taken out of a copy of the environment. QT_QPA_PLATFORM goes too,
    // since a platform set for the window tests would otherwise reach the tool and could hide a
    // need for a display.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    // A wrapper, if given, comes first and becomes the program, with the tool as one of its
    // arguments; with none, kCli is the first entry and is started directly.
    QStringList all = wrapper;
    all << kCli << QStringLiteral("--config-dir") << configDir << args;
    // start() takes the arguments by reference, so it sees the list after takeFirst() has removed
    // the program, whichever argument is evaluated first.
    p.start(all.takeFirst(), all);
    Run r;
    // waitForFinished() also returns false when the program never started. The second wait lets a
    // killed process be reaped before the QProcess is destroyed; the caller then gets status -1
    // without any output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // An exit code means something only after a normal exit, so a crash is reported as -1 too.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A board storage holding one action group.
void fillStorage(const QString &dir)
{
    // Two rows with CRLF endings. The read case relies on both facts: the window must show 2 rows,
    // and the tool must print them with plain line feeds.
    QFile f(QDir(dir).filePath(QStringLiteral("3.txt")));
    if (f.open(QIODevice::WriteOnly))
        f.write("#1P1500T1000\r\n#2P1600T500\r\n");
}

// Writes kRows as a command file, each row ended by CRLF including the last, so the tool loads the
// same four rows the window gets through setLines().
void writeList(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write((kRows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

} // namespace

// Each case makes its own scratch folder, and its own simulator where it needs one, so no state
// passes between cases and they can run in any order or singly.
class TestE2eKorvandCli final : public QObject
{
    Q_OBJECT

private slots:
    // One operation from the window and from the tool: the board hears the same lines.
    void sameBytesAsTheWindow_data()
    {
        // Each name serves three times: as the row's label, as the branch taken in the window and
        // as the command word given to the tool. "settings" has no branch of its own and lands in
        // the final else.
        QTest::addColumn<QString>("operation");
        for (const char *op : {"download", "play", "files", "read", "delete", "settings", "stop"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }

    // The window goes first and its received commands are kept in fromWindow; then the tool does
    // the same against a second simulator, and both records must match in content and order.
    void sameBytesAsTheWindow()
    {
        QFETCH(QString, operation);
        QTemporaryDir scratch;
        const QString list = scratch.filePath(QStringLiteral("walk.txt"));
        writeList(list);

        QStringList fromWindow;
        {
            // This storage belongs to the window's run alone. Download and delete change the
            // files, so the tool's run below starts from a newly filled folder instead of what the
            // window left.
            QTemporaryDir storage;
            fillStorage(storage.path());
            BoardSim sim({QStringLiteral("--storage"), storage.path(), QStringLiteral("--model"), QStringLiteral("uart")});
            // The first flag asks for the TCP side and the second for the pseudo-terminal, as the
            // calls before tcpUrl() and ptyPath() show.
            QVERIFY(sim.start(true, false));
            WindowProbe probe("[Config]\nLang=English\n"); // the tool's defaults, soft start on
            Tmain *w = probe.openConnected(sim.tcpUrl());
            QVERIFY(w);
            if (operation == QLatin1StringView("download")) {
                w->editor().commandList()->setLines(kRows);
                QTest::mouseClick(probe.child<QPushButton>("btndown"), Qt::LeftButton);
                // The success box is answered first, then the wait goes on until 1.txt is listed.
                // Taking the record at the box could miss what the window still sends after it.
                QTRY_VERIFY_WITH_TIMEOUT(message().startsWith(QLatin1StringView("Download Success")), 10000);
                QVERIFY(answer(TMsgDlgBtn::mbOK));
                QTRY_VERIFY_WITH_TIMEOUT(names(w->storage().boardFiles()).contains(QStringLiteral("1.txt")), 5000);
            } else if (operation == QLatin1StringView("play")) {
                w->editor().commandList()->setLines(kRows);
                w->editor().btnplayClick();
                // The board must have all four rows and the window must have announced the end
                // before the record is taken, or the comparison would see a playback cut short.
                QTRY_COMPARE_WITH_TIMEOUT(sim.receivedCommands().size(), kRows.size(), 5000);
                QTRY_COMPARE(probe.toast(), QStringLiteral("Play Finish"));
            } else if (operation == QLatin1StringView("files")) {
                w->storage().menufileRefreshClick();
                // The listing holds "conf" beside the 3.txt that fillStorage() wrote, so an exact
                // comparison has to name both.
                QTRY_COMPARE_WITH_TIMEOUT(names(w->storage().boardFiles()), QStringList({"3.txt", "conf"}), 5000);
            } else if (operation == QLatin1StringView("read")) {
                w->storage().menufileRefreshClick();
                QTRY_VERIFY_WITH_TIMEOUT(selectFile(w, QStringLiteral("3.txt")), 5000);
                w->storage().MenufileopenClick();
                QTRY_COMPARE_WITH_TIMEOUT(w->storage().readData()->count(), 2, 5000);
            } else if (operation == QLatin1StringView("delete")) {
                w->storage().menufileRefreshClick();
                // A file can be selected only once the refresh has listed it, hence the retry.
                // Deletion then asks, and nothing more happens until the box is answered with Yes.
                QTRY_VERIFY_WITH_TIMEOUT(selectFile(w, QStringLiteral("3.txt")), 5000);
                w->storage().MenufiledelClick();
                QVERIFY(answer(TMsgDlgBtn::mbYes));
                QTRY_COMPARE_WITH_TIMEOUT(names(w->storage().boardFiles()), QStringList{"conf"}, 5000);
            } else if (operation == QLatin1StringView("stop")) {
                // The key press leaves nothing in the window to wait for; the sync after the
                // branches is the only step between it and the record.
                QTest::keyClick(w, Qt::Key_F12);
            } else {
                w->boardSettings().controller().btnreadallsetClick();
                QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Read complete"), 10000);
            }
            // Must come before receivedCommands() is read and while the window's link is still
            // open, since both end with this block.
            QVERIFY(sim.syncWith(w->link()));
            fromWindow = sim.receivedCommands();
            // The tool is given the file name as an argument and needs no listing first, so the
            // window's leading refresh has no counterpart. For "files" the refresh is the
            // operation itself and stays.
            if (operation == QLatin1StringView("read") || operation == QLatin1StringView("delete"))
                fromWindow.removeFirst(); // the refresh that chose the file
        }

        QTemporaryDir storage;
        fillStorage(storage.path());
        BoardSim sim({QStringLiteral("--storage"), storage.path(), QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        QStringList args{QStringLiteral("--connect"), sim.tcpUrl(), operation};
        if (operation == QLatin1StringView("download") || operation == QLatin1StringView("play"))
            args << list;
        else if (operation == QLatin1StringView("read") || operation == QLatin1StringView("delete"))
            args << QStringLiteral("3.txt");
        // The scratch folder doubles as the settings folder. It holds walk.txt but no config.ini,
        // so the tool runs on its defaults, and the settings case finds set.ini there afterwards.
        const Run r = cli(args, scratch.path());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Retried for up to five seconds, so a simulator record that trails the tool's exit is not
        // taken for a difference.
        QTRY_COMPARE_WITH_TIMEOUT(sim.receivedCommands(), fromWindow, 5000);
        if (operation == QLatin1StringView("read"))
            QCOMPARE(r.out, QStringLiteral("#1P1500T1000\n#2P1600T500\n"));
        if (operation == QLatin1StringView("settings")) {
            QVERIFY2(r.out.contains(QLatin1StringView("Baud4=256000\n")), qPrintable(r.out));
            QVERIFY(QFile::exists(scratch.filePath(QStringLiteral("set.ini"))));
        }
    }

    // Every failure ends with its status and one line naming what failed.
    void exitStatusAndMessage_data()
    {
        // The status column separates two kinds of failure: 2 for a wrong command line or file,
        // found before anything is sent, and 1 for a link or board that fails during the work.
        QTest::addColumn<QStringList>("simArgs"); // empty: no board
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QStringList board{QStringLiteral("--model"), QStringLiteral("plain")};
        QTest::newRow("unknown command") << QStringList{} << QStringList{"frob"} << 2 << "unknown command \"frob\"";
        QTest::newRow("option of another command") << QStringList{} << QStringList{"files", "--cycle"} << 2
                                                   << "option --cycle does not belong to the command files";
        QTest::newRow("format unasked") << QStringList{} << QStringList{"format"} << 2 << "add --yes";
        QTest::newRow("no link") << QStringList{} << QStringList{"files"} << 2 << "no link to the board";
        // A board is running here although the file cannot be read, so that the test can also
        // check that it heard nothing.
        QTest::newRow("unreadable file") << board << QStringList{"download", "/nonexistent/walk.kvx"} << 2
                                         << "/nonexistent/walk.kvx";
        QTest::newRow("refused file name") << board << QStringList{"delete", "conf"} << 2 << "settings file";
        // The name contains a line feed. The message about it must still be a single line, which
        // the test checks by counting line feeds.
        QTest::newRow("control character in a name") << board << QStringList{"read", "a\nb"} << 2
                                                      << "control character";
        QTest::newRow("silent board") << QStringList{"--silence"} << QStringList{"identify"} << 1
                                      << "identify failed: the board did not answer in time";
        QTest::newRow("lost link") << QStringList{"--fault", "drop", "--fault-on", "#FRead"}
                                   << QStringList{"read", "3.txt"} << 1 << "read failed: the link to the board was lost";
        // This row brings its own --connect. Its simArgs are empty, so no simulator starts and no
        // second address is appended.
        QTest::newRow("refused connection") << QStringList{} << QStringList{"files", "--connect", "tcp://127.0.0.1:1"}
                                            << 1 << "tcp://127.0.0.1:1 failed: the connection was refused";
    }

    // Runs the tool once for each row and checks status, error text and silence on standard
    // output. Without simArgs there is no simulator and, unless the row names one, no address.
    void exitStatusAndMessage()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir scratch;
        std::unique_ptr<BoardSim> sim;
        if (!simArgs.isEmpty()) {
            sim = std::make_unique<BoardSim>(simArgs);
            QVERIFY(sim->start(true, false));
            // The address follows the command and its arguments, so these rows also depend on the
            // tool accepting options after the command word.
            args << QStringLiteral("--connect") << sim->tcpUrl();
        }
        const Run r = cli(args, scratch.path());
        QCOMPARE(r.status, status);
        // Exactly one line feed together with the prefix means one complete line: extra
        // diagnostics or a missing line end both fail here.
        QVERIFY2(r.err.startsWith(QLatin1StringView("korvand-cli: ")) && r.err.count(u'\n') == 1, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        // A usage or file error is found before the board hears anything.
        if (sim && status == 2)
            QVERIFY(sim->receivedLines().isEmpty());
    }

    // The messages follow the language config.ini names.
    void messagesInTheConfigLanguage()
    {
        QTemporaryDir scratch;
        QFile ini(scratch.filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Config]\nLang=zh-TW\n");
        // Closed before the tool starts, because buffered text would not yet be in the file that
        // the other process reads.
        ini.close();
        const Run r = cli({QStringLiteral("frob")}, scratch.path());
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("未知命令「frob」")), qPrintable(r.err));
    }

    void doctor_data()
    {
        // The expected texts are fragments searched for in standard output, each on its own; their
        // order is not checked.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("missing device") << "missing" << 1 << QStringList{"[FAIL] device: /dev/ttyKORVAND9 does not exist."};
        QTest::newRow("refusing TCP port") << "tcp-refused" << 1
                                           << QStringList{"[ ok ] name: 127.0.0.1 resolves to 127.0.0.1.",
                                                          "[FAIL] port: 127.0.0.1 does not accept a connection on port 1."};
        QTest::newRow("TCP board") << "tcp" << 0 << QStringList{"[ ok ] port:", "[ ok ] board: the board answers: uart"};
        // The simulator runs at 9600 and the tool is told 115200. Finding the right rate still
        // counts as a failed link, so the status is 1 and the output must carry the --baud advice.
        QTest::newRow("pty at another rate")
            << "pty-9600" << 1
            << QStringList{"[FAIL] board: the board does not answer at 115200 baud but answers at 9600",
                           "fix: Connect with --baud 9600"};
        QTest::newRow("pty at its rate") << "pty-ok" << 0 << QStringList{"[ ok ] board: the board answers at 9600 baud"};
        QTest::newRow("held lock file") << "lock" << 1 << QStringList{"[FAIL] in use:", "is held by"};
        QTest::newRow("no permission") << "permission" << 1
                                       << QStringList{"[FAIL] access:", "user nobody is not in that group",
                                                      "fix: sudo usermod -aG"};
    }

    // Each branch only prepares a situation by filling args and, where needed, sim, lockFile or
    // wrapper. One shared run of the tool and one set of checks follow.
    void doctor()
    {
        QFETCH(QString, situation);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        QTemporaryDir scratch;
        QStringList args{QStringLiteral("doctor")};
        QStringList wrapper;
        // Declared outside the branches so that a simulator started in one of them is still
        // running when the tool is called further down.
        std::unique_ptr<BoardSim> sim;
        QString lockFile;
        // The name is captured by reference because it is still empty here and set later. The
        // guard also runs when QVERIFY or QSKIP leaves the function early, so the lock does not
        // outlast the case.
        const auto removeLock = qScopeGuard([&lockFile] {
            if (!lockFile.isEmpty())
                QFile::remove(lockFile);
        });
        if (situation == QLatin1StringView("missing")) {
            args << QStringLiteral("/dev/ttyKORVAND9");
        } else if (situation == QLatin1StringView("tcp-refused")) {
            args << QStringLiteral("tcp://127.0.0.1:1");
        } else if (situation == QLatin1StringView("tcp")) {
            sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--model"), QStringLiteral("uart")});
            QVERIFY(sim->start(true, false));
            args << sim->tcpUrl();
        } else if (situation.startsWith(QLatin1StringView("pty")) || situation == QLatin1StringView("lock")) {
            // Serves three situations, all with a board at 9600. Only "pty-9600" passes a
            // different rate to the tool; the lock case uses the right one, so the lock alone is
            // to blame.
            sim = std::make_unique<BoardSim>(QStringList{QStringLiteral("--pty-baud"), QStringLiteral("9600")});
            QVERIFY(sim->start(false, true));
            args << sim->ptyPath() << QStringLiteral("--baud")
                 << (situation == QLatin1StringView("pty-9600") ? QStringLiteral("115200") : QStringLiteral("9600"));
            // The lock's name drops the first five characters of the path, "/dev/", and turns the
            // remaining slashes into underscores: /dev/pts/4 gives LCK..pts_4.
            if (situation == QLatin1StringView("lock")) {
                // A UUCP lock naming this test, which is alive: another program holds the port.
                lockFile = QStringLiteral("/run/lock/LCK..") + sim->ptyPath().mid(5).replace(u'/', u'_');
                QFile lock(lockFile);
                // NewOnly makes the open fail if the file exists, so a lock already there is never
                // overwritten.
                if (!lock.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    QSKIP("the lock folder is not writable here");
                // The process id is right-aligned in ten characters: 4321 becomes six spaces, the
                // four digits and a line feed. The file is closed at the end of this block, so the
                // text is on disk before the tool looks.
                lock.write(QStringLiteral("%1\n").arg(QCoreApplication::applicationPid(), 10).toLatin1());
            }
        } else {
            // A device file of root's, for group dialout only, looked at by nobody.
            if (::getuid() != 0 || !QFile::exists(QStringLiteral("/usr/bin/setpriv")))
                QSKIP("needs root to act as an unprivileged user");
            const group *dialout = ::getgrnam("dialout");
            if (!dialout)
                QSKIP("no dialout group");
            // A temporary folder is open to its owner only. Other users need read and search
            // rights on it, or the unprivileged tool could not reach the device file and would
            // fail for a different reason than its group.
            QFile::setPermissions(scratch.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
            const QString device = scratch.filePath(QStringLiteral("ttyKORVAND"));
            QFile f(device);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            // Owner root and group dialout, then mode 0660 below: user nobody matches neither
            // owner nor group and is left without access.
            QVERIFY(::chown(QFile::encodeName(device).constData(), 0, dialout->gr_gid) == 0);
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                     | QFileDevice::WriteGroup));
            args << device;
            // The supplementary groups are cleared because changing the user and group ids leaves
            // them in place; a dialout membership inherited from root would grant the access this
            // case must see refused.
            wrapper = {QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                       QStringLiteral("--clear-groups")};
        }
        const Run r = cli(args, scratch.path(), 60000, wrapper);
        QVERIFY2(r.status == status, qPrintable(r.out + r.err));
        for (const QString &line : expected)
            QVERIFY2(r.out.contains(line), qPrintable(r.out));
        // The name is read from the kernel instead of being built from the program's path, because
        // Linux cuts it to 15 characters there. The trailing line feed is trimmed before the
        // comparison.
        if (situation == QLatin1StringView("lock")) {
            QFile comm(QStringLiteral("/proc/self/comm"));
            QVERIFY(comm.open(QIODevice::ReadOnly));
            const QString name = QString::fromLatin1(comm.readAll()).trimmed();
            QVERIFY2(r.out.contains(QStringLiteral("is held by %1 (process %2)").arg(name).arg(QCoreApplication::applicationPid())),
                     qPrintable(r.out));
        }
        // The last line is the verdict on the whole link.
        const QString last = r.out.trimmed().section(u'\n', -1);
        // On success the verdict must say that the link works; on failure only its opening words
        // are compared, and the status checked above tells the two outcomes apart.
        QVERIFY2(last.startsWith(status == 0 ? QLatin1StringView("the link works") : QLatin1StringView("the link")),
                 qPrintable(last));
    }

    // A signal during a download ends it the way its failure does, and the tool leaves.
    void signalEndsTheTransfer()
    {
        // The list has 400 different rows, P1000 to P1399, so the transfer is long enough to be
        // interrupted part way.
        QTemporaryDir scratch;
        const QString list = scratch.filePath(QStringLiteral("long.txt"));
        {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 400; ++i)
                f.write(QStringLiteral("#1P%1T100\r\n").arg(1000 + i).toLatin1());
        }
        BoardSim sim({QStringLiteral("--latency"), QStringLiteral("5")});
        QVERIFY(sim.start(true, false));
        // Started directly because cli() returns only after the tool has ended, while the signal
        // has to reach it as it runs.
        QProcess p;
        p.start(kCli, {QStringLiteral("--config-dir"), scratch.path(), QStringLiteral("--connect"), sim.tcpUrl(),
                       QStringLiteral("download"), list});
        QVERIFY(p.waitForStarted());
        // More than five received commands show that the download is under way; a signal sent
        // sooner might hit the tool while it is still connecting.
        QTRY_VERIFY_WITH_TIMEOUT(sim.receivedCommands().size() > 5, 10000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(10000));
        // A process killed outright by SIGINT would have no normal exit code. Status 1 and the
        // message show that the tool caught the signal and ended through its failure path.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1StringView("download failed: interrupted")));
        QVERIFY(sim.receivedCommands().size() < 400);
        const auto disconnected = [&sim] {
            // Both iterators must come from one list, so the events are fetched once into a local.
            const QList<BoardSim::Event> events = sim.events();
            return std::any_of(events.cbegin(), events.cend(),
                               [](const BoardSim::Event &e) { return e.what == QLatin1StringView("disconnect"); });
        };
        QTRY_VERIFY(disconnected());
    }

    // No window library, and no display needed.
    void headless()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {kCli});
        QVERIFY(ldd.waitForFinished());
        const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
        // Checked first because the two absences below would also hold for empty output, for
        // instance if ldd had failed. ldd lists indirect dependencies too, so a window library
        // pulled in by another library is caught.
        QVERIFY(libraries.contains(QLatin1StringView("libQt6Core")));
        QVERIFY2(!libraries.contains(QLatin1StringView("libQt6Widgets")), qPrintable(libraries));
        QVERIFY2(!libraries.contains(QLatin1StringView("libQt6Gui")), qPrintable(libraries));

        QTemporaryDir scratch;
        const Run r = cli({QStringLiteral("--version")}, scratch.path());
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("korvand-cli " KORVAND_VERSION "\n"));
        // The input file does not exist. With --json the error goes to standard output as an
        // object, unlike the plain failures above, which leave it empty, and the status inside it
        // repeats the exit code.
        const Run json = cli({QStringLiteral("--json"), QStringLiteral("convert"), scratch.filePath(QStringLiteral("none.txt")),
                              scratch.filePath(QStringLiteral("x.kvx"))},
                             scratch.path());
        QCOMPARE(json.status, 2);
        QVERIFY2(json.out.startsWith(QLatin1StringView("{\"error\":")) && json.out.contains(QLatin1StringView("\"status\":2")),
                 qPrintable(json.out));
    }
};

// The macro's main() creates the application object the windows need, and this process is the one
// named as holder in the lock case.
QTEST_MAIN(TestE2eKorvandCli)
#include "tst_e2e_korvandcli.moc"
