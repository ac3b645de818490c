// korvand-cli against the simulated board over TCP on loopback: from the start of the
// process to a sent command reaching the board, and the pacing of a list it plays
// (each interval between two rows as the board received them against the wait the
// row before asks for, its time + 5 ms), with the window's playback goals.
#include "benchstats.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <numeric>

using Bench::monotonicMs;
using Bench::percentile;
using Bench::runUntil;

namespace {

const QString kCli = QStringLiteral(KORVAND_BIN_DIR "/korvand-cli");

// Blocks until the child ends. A failed start, a time-out, a crash and a non-zero exit code all
// give false, and a child still running at the time-out is killed when p is destroyed.
bool runCli(const QStringList &args, int limitMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(kCli, args);
    return p.waitForFinished(limitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    const int rows = argc > 2 ? std::max(3, atoi(argv[2])) : 100;

    QTemporaryDir dir;
    const QString timelog = dir.filePath(QStringLiteral("time.log"));
    QProcess sim;
    // Latencies subtract this process's monotonicMs() from the board's stamps, so the log has to
    // use the monotonic clock too.
    const QString url = Bench::startSim(sim, {QStringLiteral("--model"), QStringLiteral("uart"), QStringLiteral("--timelog"),
                                              timelog, QStringLiteral("--timelog-monotonic")});
    if (url.isEmpty())
        return 1;
    // Must be in place before the first runCli, since each korvand-cli process is given this
    // directory for its settings.
    Bench::writeBenchConfig(dir.path());
    const QStringList common{QStringLiteral("--config-dir"), dir.path(), QStringLiteral("--connect"), url};

    // Process start to the command on the wire.
    std::vector<double> latencies;
    for (int i = 0; i < runs; ++i) {
        // A position of its own for each run ("#1P1000T100", then "#1P1001T100") keeps a line
        // logged by an earlier run from being taken for this one.
        const QString text = QStringLiteral("#1P%1T100").arg(1000 + i);
        const double started = monotonicMs();
        if (!runCli(common + QStringList{QStringLiteral("send"), text}, 10000)) {
            std::fprintf(stderr, "korvand-cli send failed\n");
            return 1;
        }
        double arrived = -1;
        // The log is looked at every 20 ms, but that adds nothing to the latency: the value used
        // is the board's own stamp. It stays -1 until the line is logged.
        runUntil(
            [&] {
                arrived = Bench::arrivals(timelog, {text}).front();
                return arrived >= 0;
            },
            5000);
        if (arrived < 0) {
            std::fprintf(stderr, "%s never arrived\n", qPrintable(text));
            return 1;
        }
        latencies.push_back(arrived - started);
    }
    // percentile() picks a measured value without interpolating: with 30 runs the median is index
    // 15 of the sorted values and the p90 index 26.
    const double sendMedian = percentile(latencies, 0.5);
    const double sendP90 = percentile(latencies, 0.9);
    std::printf("send, process start to the command at the board (%d runs): median %.1f ms, p90 %.1f ms, max %.1f ms\n",
                runs, sendMedian, sendP90, *std::max_element(latencies.begin(), latencies.end()));
    std::printf("goal send <= 60 ms (p90): %s\n", sendP90 <= 60 ? "met" : "MISSED");

    // Playback of a list of mixed times.
    std::vector<int> times;
    const QStringList lines = Bench::mixedTimeRows(rows, times);
    const QString list = dir.filePath(QStringLiteral("mixed.txt"));
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }
    // The last row's time is left out because no arrival follows it. Times of 20, 100 and 50 ms
    // give 20 + 100 + 2 x 5 = 130 ms from first to last arrival.
    const double documented = std::accumulate(times.begin(), times.end() - 1, 0.0) + 5.0 * (rows - 1);
    // The extra 20 s leaves room for process start, connecting and the last row's own time.
    if (!runCli(common + QStringList{QStringLiteral("--quiet"), QStringLiteral("play"), list}, int(documented) + 20000)) {
        std::fprintf(stderr, "korvand-cli play failed\n");
        return 1;
    }
    std::vector<double> arrived;
    // Waits for the last row alone; gaps earlier in the list are found by the loop below.
    runUntil(
        [&] {
            arrived = Bench::arrivals(timelog, lines);
            return arrived.back() >= 0;
        },
        3000);
    // A missing row is still -1, which would turn the intervals around it into huge false errors,
    // so it ends the benchmark before any are computed.
    for (int i = 0; i < rows; ++i) {
        if (arrived[size_t(i)] < 0) {
            std::fprintf(stderr, "row %d never arrived\n", i + 1);
            return 1;
        }
    }
    std::vector<double> errors;
    // Early and late count alike: after a 20 ms row, arrivals 25.4 ms apart against the 25 ms due
    // give an error of 0.4 ms.
    for (int i = 0; i + 1 < rows; ++i)
        errors.push_back(std::abs(arrived[size_t(i) + 1] - arrived[size_t(i)] - (times[size_t(i)] + 5)));
    const double median = percentile(errors, 0.5);
    // With 100 rows there are 99 errors and this takes index 97, the second largest, so a single
    // outlier shows in the maximum but not in the goal.
    const double p99 = percentile(errors, 0.99);
    // Over the whole run early and late rows cancel out, while a small steady lag adds up, which
    // the single intervals would hardly show.
    const double run = arrived.back() - arrived.front();
    std::printf("play of %d rows: interval error median %.3f ms, p99 %.3f ms, max %.3f ms; whole run %.1f ms against "
                "%.0f ms (%.4f %% off)\n",
                rows, median, p99, *std::max_element(errors.begin(), errors.end()), run, documented,
                100.0 * std::abs(run - documented) / documented);
    // Missed goals are only printed; the exit code is 1 just for a failed step.
    std::printf("goal play median <= 1 ms: %s; goal play p99 <= 3 ms: %s\n", median <= 1 ? "met" : "MISSED",
                p99 <= 3 ? "met" : "MISSED");
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
