// Downloading a 20 MB update from a loopback HTTP server: the program's update engine
// (HEAD, then ranged GETs of 10240 bytes on one kept-alive connection, written to disk
// as they arrive) against curl fetching the same pieces from the same server on one
// connection, in the same run, and against a bare QNetworkAccessManager asking for the
// same pieces (the floor Qt's client sets). Also the whole update (signed list,
// download, SHA-256 check, swap) and the longest stall of the event loop while it runs.
//
//   bench_update [ROUNDS [MEGABYTES]]
#include "httptestserver.h"
#include "update/updateprocess.h"
#include "update/updatetransfer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ctime>
#include <vector>

namespace {

constexpr qint64 kPiece = 10240;

// v is the function's own copy, so sorting leaves the caller's rounds in order. Index size / 2 is
// the middle of an odd count (5 rounds: index 2) and the upper middle of an even one (4 rounds:
// also index 2). An empty vector has no such element; main runs at least one round.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// CPU time of the calling thread. It stands still while the thread sleeps or waits for a
// processor, which is what lets StallMeter tell work from waiting.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Measures the longest gap between two turns of the event loop while it runs, and the
// longest time the thread itself was busy within one gap: on a shared machine a gap
// also holds the time the thread waited for a processor, which no code of ours causes.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            // Each tick closes one gap. Ticks at 10 ms and 47 ms with 5 ms of CPU time between
            // them give a gap of 37 ms, of which 5 ms busy. The two maxima are kept independently,
            // so they may stem from different gaps.
            m_longest = std::max(m_longest, now - m_last);
            m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    // Must run on the thread whose event loop is measured, because the timer and the CPU clock
    // both go by the calling thread. m_last goes back to 0 along with the restarted clock; the CPU
    // clock cannot be restarted, so its present reading becomes the baseline.
    void start()
    {
        m_longest = 0;
        m_longestBusy = 0;
        m_clock.start();
        m_last = 0;
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double wallMs() const { return double(m_longest) / 1e6; }
    double busyMs() const { return double(m_longestBusy) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_longestBusy = 0;
};

// curl with one ranged request per piece, all in one invocation so that they share
// its connection, the bodies written one after the other into out. Seconds, or -1.
double curlFetch(const QString &curl, const QString &url, qint64 size, const QString &dir, const QString &out)
{
    const QString config = dir + QStringLiteral("/curl.cfg");
    QFile cfg(config);
    if (!cfg.open(QIODevice::WriteOnly))
        return -1;
    // With 20 MB this writes 2048 requests, from 0-10239 up to an open-ended last one, 20961280-.
    // The open end also covers a short last piece: 1 MB gives 103 requests, the last for 4096
    // bytes.
    for (qint64 pos = 0; pos < size; pos += kPiece) {
        QByteArray range = QByteArray::number(pos) + '-';
        if (pos + kPiece < size)
            range += QByteArray::number(pos + kPiece - 1);
        // next ends one transfer's options and starts another's, so the URL and range have to be
        // given again for each piece.
        if (pos > 0)
            cfg.write("next\n");
        cfg.write("url = \"" + url.toUtf8() + "\"\nrange = \"" + range + "\"\n");
    }
    cfg.close();
    QProcess p;
    p.setStandardOutputFile(out);
    QElapsedTimer clock;
    // The clock starts ahead of the process, so launching curl and reading its config count
    // towards its time.
    clock.start();
    p.start(curl, {QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--fail"),
                   QStringLiteral("--config"), config});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

// The floor Qt's HTTP client sets: the same ranged GETs one after the other through a
// bare QNetworkAccessManager, the bytes only counted. Seconds, or -1.
double bareQtFetch(const QString &url, qint64 size)
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    qint64 next = 0;
    qint64 received = 0;
    bool failed = false;
    // Sends one request and, from its finished handler, the next, so just one is under way at a
    // time. The lambdas hold the locals by reference, which works because loop.exec() keeps this
    // function on the stack until the last reply; reply itself is captured by value, since it is
    // local to each call.
    std::function<void()> request = [&] {
        QNetworkRequest r{QUrl(url)};
        QByteArray range = "bytes=" + QByteArray::number(next) + '-';
        if (next + kPiece < size)
            range += QByteArray::number(next + kPiece - 1);
        r.setRawHeader("Range", range);
        // Setting this header by hand keeps Qt from negotiating compression and unpacking the
        // body, so received counts the bytes of the file itself.
        r.setRawHeader("Accept-Encoding", "identity");
        next = std::min(next + kPiece, size);
        QNetworkReply *reply = manager.get(r);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            reply->deleteLater();
            failed = reply->error() != QNetworkReply::NoError;
            received += reply->readAll().size();
            if (failed || received >= size)
                loop.quit();
            else
                request();
        });
    };
    QElapsedTimer clock;
    clock.start();
    request();
    loop.exec();
    return failed || received != size ? -1 : double(clock.nsecsElapsed()) / 1e9;
}

struct EngineRun
{
    // Stays -1 unless a run succeeds; main tests for a negative value.
    double seconds = -1;
    double stallMs = 0; // the longest gap between two turns of the event loop
    double busyMs = 0;  // the longest time the thread was busy within one gap
};

EngineRun engineFetch(const QString &url, const QString &out)
{
    QNetworkAccessManager manager;
    UpdateTransfer transfer(&manager);
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&transfer, &UpdateTransfer::finished, &loop, [&](bool done) {
        ok = done;
        loop.quit();
    });
    StallMeter stall;
    QElapsedTimer clock;
    stall.start();
    clock.start();
    transfer.DownLoadFile(QUrl(url), out);
    loop.exec();
    EngineRun run;
    run.seconds = ok ? double(clock.nsecsElapsed()) / 1e9 : -1;
    stall.stop();
    run.stallMs = stall.wallMs();
    run.busyMs = stall.busyMs();
    if (!ok)
        std::fprintf(stderr, "update engine failed: %s\n", qPrintable(transfer.errorText()));
    return run;
}

// The whole update: signed list, download, verification, swap; the restart is noted
// only.
EngineRun wholeUpdate(HttpTestServer &server, const QByteArray &body, const QString &dir)
{
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()), reinterpret_cast<unsigned char *>(sk.data()));
    // The list describes /big, so main must have given the server that same body first. Version
    // 99.0 is above the ownVersion set below, which makes it an update.
    const QByteArray list = "<Update><Version>99.0</Version><Message>bench</Message><FileList><File><FileURL>"
                            + server.url(QStringLiteral("/big")).toUtf8() + "</FileURL><FileSize>"
                            + QByteArray::number(body.size()) + "</FileSize><FileSHA256>"
                            + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()
                            + "</FileSHA256></File></FileList></Update>";
    QByteArray signature(crypto_sign_BYTES, '\0');
    // Signs exactly the bytes served as /Update.ini; any later change to list, even in whitespace,
    // would break the signature. The length pointer may be null because a detached signature can
    // be taken as crypto_sign_BYTES long.
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(list.constData()), list.size(),
                         reinterpret_cast<const unsigned char *>(sk.constData()));
    server.setResource("/Update.ini", {list});
    server.setResource("/Update.ini.sig", {signature.toBase64()});

    const QString exe = dir + QStringLiteral("/korvand");
    QFile::remove(exe);
    QFile::remove(exe + QStringLiteral(".~bak"));
    // The installed program is a 3-byte file. The download is at least 1 MB, so the size check at
    // the end can tell whether the swap took place.
    QFile old(exe);
    if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3)
        return {};
    old.close();

    UpdateProcess::Config config;
    config.listUrl = QUrl(server.url(QStringLiteral("/Update.ini")));
    config.publicKey = QString::fromLatin1(pk.toBase64());
    config.ownVersion = QStringLiteral("9.5.0.0");
    config.executable = exe;
    config.startProgram = [](const QString &, const QStringList &) { return true; };
    UpdateProcess process(config);
    QEventLoop loop;
    // Ends the loop on an idle state other than usInfo, usVerify and usDown, good or bad, and on
    // an offered retry. Which of these it was is decided afterwards from the state and the file
    // size. StartDownload is queued, so it runs after the changed signal has returned.
    QObject::connect(&process, &UpdateProcess::changed, &loop, [&] {
        if (process.state() == TsvUpdateState::usInfo)
            QTimer::singleShot(0, &process, &UpdateProcess::StartDownload);
        else if (!process.busy() && process.state() != TsvUpdateState::usVerify
                 && process.state() != TsvUpdateState::usDown)
            loop.quit();
        else if (process.retryOffered())
            loop.quit();
    });
    StallMeter stall;
    QElapsedTimer clock;
    stall.start();
    clock.start();
    process.CheckUpdate();
    loop.exec();
    EngineRun run;
    const bool ok = process.state() == TsvUpdateState::usUpdateOK && QFileInfo(exe).size() == body.size();
    run.seconds = ok ? double(clock.nsecsElapsed()) / 1e9 : -1;
    stall.stop();
    run.stallMs = stall.wallMs();
    run.busyMs = stall.busyMs();
    if (!ok)
        std::fprintf(stderr, "whole update failed: %s %s\n", qPrintable(process.hintKey()), qPrintable(process.detail()));
    return run;
}

bool sameFile(const QString &path, const QByteArray &hash)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && h.addData(&f) && h.result() == hash;
}

} // namespace

// Exit codes: 0 when the goals are met, 1 when something could not be set up or a transfer failed,
// 2 when everything ran but a goal was missed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const qint64 size = (argc > 2 ? std::max(1, atoi(argv[2])) : 20) * qint64(1024 * 1024);
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty() || sodium_init() < 0) {
        std::fprintf(stderr, "needs curl and libsodium\n");
        return 1;
    }

    // Left uninitialised because fillRange overwrites it all: size is a whole number of megabytes,
    // so dividing by 4 leaves no odd bytes. The fixed seed gives the same body on each run.
    QByteArray body(size, Qt::Uninitialized);
    QRandomGenerator rng(13);
    rng.fillRange(reinterpret_cast<quint32 *>(body.data()), body.size() / 4);
    const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha256);

    // The server runs on its own thread, so that serving costs neither side event-loop time.
    QThread serverThread;
    serverThread.start();
    auto *server = new HttpTestServer;
    server->moveToThread(&serverThread);
    bool listening = false;
    // Listening has to happen on the thread the server now belongs to. The blocking call waits for
    // it, so the flag is set when it returns; it needs that thread's event loop to be started
    // first.
    QMetaObject::invokeMethod(server, [&] { listening = server->listen(); }, Qt::BlockingQueuedConnection);
    if (!listening) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    server->setResource("/big", {body});
    const QString url = server->url(QStringLiteral("/big"));

    QTemporaryDir dir;
    std::vector<double> curlTimes, engineTimes, bareTimes, stalls, busy;
    for (int r = 0; r < rounds; ++r) {
        // Alternate who goes first, so neither always finds the caches warm.
        const QString out = dir.filePath(QStringLiteral("out"));
        double c = -1;
        EngineRun e;
        for (int turn = 0; turn < 2; ++turn) {
            // Removed before each turn, so the hash check cannot pass on the file the other client
            // left.
            QFile::remove(out);
            const int connectionsBefore = server->connections();
            // Even rounds run curl on turn 0 and the engine on turn 1; odd rounds swap them. In
            // round r = 1, turn 0 compares true with false and goes to the engine.
            if ((turn == 0) == (r % 2 == 0)) {
                c = curlFetch(curl, url, size, dir.path(), out);
                if (c < 0 || !sameFile(out, hash))
                    return 1;
                if (server->connections() - connectionsBefore != 1)
                    std::fprintf(stderr, "note: curl used %d connections\n", server->connections() - connectionsBefore);
            } else {
                e = engineFetch(url, out);
                if (e.seconds < 0 || !sameFile(out, hash))
                    return 1;
                if (server->connections() - connectionsBefore != 1)
                    std::fprintf(stderr, "note: the engine used %d connections\n",
                                 server->connections() - connectionsBefore);
            }
        }
        const double bare = bareQtFetch(url, size);
        if (bare < 0)
            return 1;
        curlTimes.push_back(c);
        engineTimes.push_back(e.seconds);
        bareTimes.push_back(bare);
        stalls.push_back(e.stallMs);
        busy.push_back(e.busyMs);
        std::printf("round %d: curl %.3f s, engine %.3f s, bare Qt client %.3f s, ratio %.2f, "
                    "longest stall %.1f ms (busy %.1f ms)\n",
                    r + 1, c, e.seconds, bare, c / e.seconds, e.stallMs, e.busyMs);
    }
    const double mb = double(size) / (1024 * 1024);
    // Both sides fetch the same bytes, so the ratio of throughputs is curl's time over the
    // engine's: 0.20 s against 0.25 s gives 0.8, and a larger value favours the engine.
    const double ratio = median(curlTimes) / median(engineTimes);
    std::printf("%.0f MB in %lld ranged pieces, median of %d rounds:\n", mb, (size + kPiece - 1) / kPiece, rounds);
    std::printf("  curl   %.3f s (%.1f MB/s)\n", median(curlTimes), mb / median(curlTimes));
    std::printf("  engine %.3f s (%.1f MB/s)\n", median(engineTimes), mb / median(engineTimes));
    std::printf("  bare Qt client %.3f s (%.1f MB/s): the engine takes %.0f %% of its time on top\n", median(bareTimes),
                mb / median(bareTimes), 100.0 * (median(engineTimes) / median(bareTimes) - 1));
    std::printf("  ratio engine/curl throughput %.2f (goal >= 0.5)\n", ratio);
    // The worst round counts, not the median: one long stall is enough to miss the goal.
    const double longest = *std::max_element(stalls.begin(), stalls.end());
    const double longestBusy = *std::max_element(busy.begin(), busy.end());
    std::printf("  longest event-loop stall %.1f ms, of it busy %.1f ms (goal <= 50)\n", longest, longestBusy);

    const EngineRun whole = wholeUpdate(*server, body, dir.path());
    if (whole.seconds < 0)
        return 1;
    std::printf("whole update (signed list, download, SHA-256 check, swap): %.3f s, ratio to curl %.2f, "
                "longest stall %.1f ms, of it busy %.1f ms\n",
                whole.seconds, median(curlTimes) / whole.seconds, whole.stallMs, whole.busyMs);

    // Deleted on its own thread while that thread's event loop still runs; after quit() the
    // blocking call would wait for a loop that no longer turns. wait() then has to finish before
    // serverThread goes out of scope, because destroying a running QThread aborts the program.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    const bool met = ratio >= 0.5 && longest <= 50 && whole.stallMs <= 50;
    return met ? 0 : 2;
}
