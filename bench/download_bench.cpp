// List download throughput: rows per second while the rows of a long list stream to
// the simulated board (from the first row, sent on the board's first "A", to the last
// row), for the real window and for a minimal stop-and-wait client on the same link
// to the same simulated board, over TCP on loopback and over a pseudo-terminal. The
// fixed end of a transfer ("#Stop" after the last row, the confirmation) is reported
// apart, as it does not depend on the list's length.
#include "app/tmain.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "editor/commandlistmodel.h"
#include "storage/listdownload.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {

QStringList makeRows(int n)
{
    QStringList rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("#1P%1#2P%2#3P%3T%4").arg(1000 + i % 1000).arg(2000 - i % 900).arg(1500 + i % 7).arg(100 + i % 50);
    return rows;
}

struct Result
{
    double rowsPerSecond = 0;
    double endMs = 0; // last row to the confirmation
    bool ok = false;
};

// The real window: click Download and watch the rows go out.
Result windowRun(const QString &connectTo, const QStringList &rows, const QString &configDir)
{
    Result r;
    Tmain window(AppOptions::parse({QStringLiteral("korvand"), QStringLiteral("--config-dir"), configDir,
                                    QStringLiteral("--connect"), connectTo}));
    window.show();
    QElapsedTimer wait;
    wait.start();
    while (window.link().identity().firmwareversion.isEmpty() && wait.elapsed() < 5000)
        QTest::qWait(10);
    if (!window.link().links().isOpen()) {
        std::fprintf(stderr, "the window did not connect to %s\n", qPrintable(connectTo));
        return r;
    }
    QTest::qWait(300);
    window.editor().commandList()->setLines(rows);
    auto *download = window.findChild<ListDownload *>();
    QElapsedTimer clock;
    qint64 first = -1;
    qint64 last = -1;
    qint64 confirmed = -1;
    QObject::connect(download, &ListDownload::rowSending, download, [&](int row) {
        if (row == 0)
            first = clock.nsecsElapsed();
        if (row == rows.size() - 1)
            last = clock.nsecsElapsed();
    });
    QObject::connect(download, &ListDownload::succeeded, download,
                     [&](const QString &, double) { confirmed = clock.nsecsElapsed(); });
    // A real event loop, which sleeps until something happens, as the program's does.
    QEventLoop loop;
    QObject::connect(download, &ListDownload::succeeded, &loop, &QEventLoop::quit);
    QObject::connect(download, &ListDownload::timedOut, &loop, &QEventLoop::quit);
    QObject::connect(download, &ListDownload::endUnconfirmed, &loop, &QEventLoop::quit);
    QObject::connect(download, &ListDownload::storedIncomplete, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    clock.start();
    window.storage().btndownClick();
    loop.exec();
    if (confirmed < 0 || first < 0 || last <= first) {
        std::fprintf(stderr, "the window's download did not complete\n");
        return r;
    }
    r.rowsPerSecond = double(rows.size() - 1) / (double(last - first) / 1e9);
    r.endMs = double(confirmed - last) / 1e6;
    r.ok = true;
    // Let the refresh that follows the confirmation go out before the link closes.
    QTest::qWait(400);
    return r;
}

// Waits for bytes and appends them; false on time-out or error.
bool readSome(int fd, QByteArray &in)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0)
        return false;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0)
        return false;
    in.append(buf, n);
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The baseline: answers each "A" with the next row at once, nothing else.
Result stopAndWait(int fd, const QStringList &rows)
{
    Result r;
    QByteArray in;
    QElapsedTimer clock;
    clock.start();
    if (!writeAll(fd, "#Down\r\n"))
        return r;
    qint64 first = -1;
    qint64 last = -1;
    for (int i = 0; i < rows.size(); ++i) {
        while (!in.endsWith('A')) {
            if (!readSome(fd, in))
                return r;
        }
        in.clear();
        if (i == 0)
            first = clock.nsecsElapsed();
        if (!writeAll(fd, rows.at(i).toLatin1() + "\r\n"))
            return r;
        last = clock.nsecsElapsed();
    }
    // The same end as the window's, to measure the confirmation the same way.
    QTest::qWait(600);
    if (!writeAll(fd, "#Stop\r\n"))
        return r;
    while (!in.contains("Down+OK+") || !in.endsWith("\r\n")) {
        if (!readSome(fd, in))
            return r;
    }
    r.rowsPerSecond = double(rows.size() - 1) / (double(last - first) / 1e9);
    r.endMs = double(clock.nsecsElapsed() - last) / 1e6;
    r.ok = true;
    return r;
}

int openTcp(quint16 port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int openPty(const QString &path)
{
    const int fd = open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

void report(const char *link, const Result &window, const Result &baseline)
{
    const double ratio = window.rowsPerSecond / baseline.rowsPerSecond;
    std::printf("%-4s window %8.0f rows/s, stop-and-wait client %8.0f rows/s, ratio %.2f (goal >= 0.8: %s)\n", link,
                window.rowsPerSecond, baseline.rowsPerSecond, ratio, ratio >= 0.8 ? "met" : "MISSED");
    std::printf("%-4s fixed end, last row to confirmation: window %.0f ms, client %.0f ms (600 ms of it is the "
                "#Stop delay)\n",
                link, window.endMs, baseline.endMs);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 5000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString only = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString(); // "tcp" or "pty"
    const QStringList rows = makeRows(count);

    QTemporaryDir dir;
    // Detached, its output in a file: a child's pipes and exit notifier would add to
    // every turn of the window's event loop, which the real program does not have.
    QProcess sim;
    const QString simOut = dir.filePath(QStringLiteral("sim.out"));
    sim.setProgram(QStringLiteral(KORVAND_BIN_DIR "/korvand-board-sim"));
    sim.setArguments({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--pty")});
    sim.setStandardOutputFile(simOut);
    qint64 simPid = 0;
    if (!sim.startDetached(&simPid)) {
        std::fprintf(stderr, "the simulated board did not start\n");
        return 1;
    }
    QString url;
    QString pty;
    QElapsedTimer wait;
    wait.start();
    while ((url.isEmpty() || pty.isEmpty()) && wait.elapsed() < 5000) {
        QTest::qWait(20);
        QFile out(simOut);
        if (!out.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &raw : out.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1StringView("tcp://")))
                url = line;
            else if (line.startsWith(QLatin1StringView("/dev/")))
                pty = line;
        }
    }
    if (url.isEmpty() || pty.isEmpty()) {
        std::fprintf(stderr, "the simulated board did not start\n");
        ::kill(pid_t(simPid), SIGTERM);
        return 1;
    }
    std::printf("%d rows, best of %d rounds, the window and the client taking turns\n", count, rounds);

    bool ok = true;
    for (const bool tcp : {true, false}) {
        if (!only.isEmpty() && only != QLatin1StringView(tcp ? "tcp" : "pty"))
            continue;
        Result window;
        Result client;
        for (int round = 0; round < rounds; ++round) {
            const Result w = windowRun(tcp ? url : pty, rows, dir.path());
            const int fd = tcp ? openTcp(quint16(url.section(u':', -1).toUInt())) : openPty(pty);
            const Result c = fd >= 0 ? stopAndWait(fd, rows) : Result{};
            if (fd >= 0)
                close(fd);
            ok = ok && w.ok && c.ok;
            if (!w.ok || !c.ok)
                break;
            if (w.rowsPerSecond > window.rowsPerSecond)
                window = w;
            if (c.rowsPerSecond > client.rowsPerSecond)
                client = c;
        }
        if (window.ok && client.ok)
            report(tcp ? "tcp" : "pty", window, client);
    }

    ::kill(pid_t(simPid), SIGTERM);
    return ok ? 0 : 1;
}
