// Playback pacing: a 100-row list of mixed times played from the window to the
// simulated board over TCP on loopback. Each interval between two rows as the board
// received them is compared with the wait the row before asks for (its time + 5 ms).
// With --stress the window repaints a large widget at 60 frames a second and scrolls a
// 10,000-row list while it plays, and a busy process runs on every core; with --short
// the rows take 10 to 30 ms (for a long run of 10,000 rows in minutes).
#include "benchstress.h"
#include "benchsupport.h"

#include "app/tmain.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "editor/commandlistmodel.h"
#include "editor/engineplayback.h"
#include "ui/listgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QItemSelectionModel>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numeric>

using Bench::monotonicMs;
using Bench::percentile;
using Bench::runUntil;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool stressed = args.contains(QStringLiteral("--stress"));
    const bool shortRows = args.contains(QStringLiteral("--short"));
    int rows = 100;
    for (const QString &a : args) {
        if (!a.startsWith(u'-'))
            rows = std::max(3, a.toInt());
    }

    QTemporaryDir dir;
    const QString timelog = dir.filePath(QStringLiteral("time.log"));
    QProcess sim;
    const QString url = Bench::startSim(sim, {QStringLiteral("--model"), QStringLiteral("uart"), QStringLiteral("--timelog"),
                                              timelog, QStringLiteral("--timelog-monotonic")});
    const std::unique_ptr<Tmain> connected = url.isEmpty() ? nullptr : Bench::connectedWindow(dir.path(), url);
    if (!connected)
        return 1;
    Tmain &window = *connected;

    std::vector<int> times;
    QStringList lines = Bench::mixedTimeRows(rows, times);
    if (shortRows) {
        lines.clear();
        times.clear();
        for (int i = 0; i < rows; ++i) {
            const int t = 10 + (i * 7919) % 21;
            times.push_back(t);
            lines << QStringLiteral("#1P%1#2P%2T%3").arg(1000 + i % 1000).arg(2000 - i % 1000).arg(t);
        }
    }
    window.editor().commandList()->setLines(lines);
    // When the window played each row (it selects the row first), to tell the host's
    // share of an error from the link's and the board's.
    std::vector<double> played(size_t(rows), -1);
    QObject::connect(window.editor().commandGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [&](const QModelIndex &current) {
                         if (current.isValid() && current.row() < rows)
                             played[size_t(current.row())] = monotonicMs();
                     });
    std::unique_ptr<Bench::Stress> stress;
    if (stressed)
        stress = std::make_unique<Bench::Stress>();
    window.editor().btnplayClick();
    const double documented = std::accumulate(times.begin(), times.end() - 1, 0.0) + 5.0 * (rows - 1);
    runUntil([&] { return !window.editor().playback()->isActive(); }, int(documented) + 10000);
    runUntil([] { return false; }, 300); // the last row reaches the log
    stress.reset();

    const std::vector<double> arrived = Bench::arrivals(timelog, lines);
    for (int i = 0; i < rows; ++i) {
        if (arrived[size_t(i)] < 0) {
            std::fprintf(stderr, "row %d never arrived\n", i + 1);
            return 1;
        }
    }

    std::vector<double> errors;
    std::vector<double> hostErrors;
    double worst = 0;
    for (int i = 0; i + 1 < rows; ++i) {
        const double wait = times[size_t(i)] + 5;
        const double error = std::abs(arrived[size_t(i) + 1] - arrived[size_t(i)] - wait);
        errors.push_back(error);
        worst = std::max(worst, error);
        hostErrors.push_back(std::abs(played[size_t(i) + 1] - played[size_t(i)] - wait));
    }
    std::vector<double> lags; // row played to row received, on the same clock
    for (int i = 0; i < rows; ++i)
        lags.push_back(arrived[size_t(i)] - played[size_t(i)]);
    const double median = percentile(errors, 0.5);
    const double p99 = percentile(errors, 0.99);
    const double run = arrived.back() - arrived.front();
    const double drift = 100.0 * std::abs(run - documented) / documented;
    std::printf("playback of %d rows%s: interval error median %.3f ms, p99 %.3f ms, max %.3f ms\n", rows,
                stressed ? " under stress" : "", median, p99, worst);
    std::printf("  host side alone, row played to row played: median %.3f ms, p99 %.3f ms; whole run %.1f ms\n",
                percentile(hostErrors, 0.5), percentile(hostErrors, 0.99), played.back() - played.front());
    std::printf("  played to received: median %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(lags, 0.5),
                percentile(lags, 0.99), *std::max_element(lags.begin(), lags.end()));
    std::printf("link thread priority: %s\n", Bench::linkThreadPriority(window));
    std::printf("whole run %.1f ms against %.0f ms documented: %.4f %% off\n", run, documented, drift);
    std::printf("goal median <= 0.5 ms: %s; goal p99 <= 2 ms: %s; goal max <= 5 ms: %s; goal run within 0.05 %%: %s\n",
                median <= 0.5 ? "met" : "MISSED", p99 <= 2 ? "met" : "MISSED", worst <= 5 ? "met" : "MISSED",
                drift <= 0.05 ? "met" : "MISSED");
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
