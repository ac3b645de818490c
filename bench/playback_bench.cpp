// Playback pacing: a 100-row list of mixed times played from the window to the
// simulated board over TCP on loopback. Each interval between two rows as the board
// received them is compared with the wait the row before asks for (its time + 5 ms).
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
    const int rows = argc > 1 ? std::max(3, atoi(argv[1])) : 100;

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
    const QStringList lines = Bench::mixedTimeRows(rows, times);
    window.editor().commandList()->setLines(lines);
    // When the window played each row (it selects the row first), to tell the host's
    // share of an error from the link's and the board's.
    std::vector<double> played(size_t(rows), -1);
    QObject::connect(window.editor().commandGrid()->selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [&](const QModelIndex &current) {
                         if (current.isValid() && current.row() < rows)
                             played[size_t(current.row())] = monotonicMs();
                     });
    window.editor().btnplayClick();
    const double documented = std::accumulate(times.begin(), times.end() - 1, 0.0) + 5.0 * (rows - 1);
    runUntil([&] { return !window.editor().playback()->isActive(); }, int(documented) + 10000);
    runUntil([] { return false; }, 300); // the last row reaches the log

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
    std::printf("playback of %d rows: interval error median %.3f ms, p99 %.3f ms, max %.3f ms\n", rows, median, p99,
                worst);
    std::printf("  host side alone, row played to row played: median %.3f ms, p99 %.3f ms; whole run %.1f ms\n",
                percentile(hostErrors, 0.5), percentile(hostErrors, 0.99), played.back() - played.front());
    std::printf("  played to received: median %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(lags, 0.5),
                percentile(lags, 0.99), *std::max_element(lags.begin(), lags.end()));
    std::printf("whole run %.1f ms against %.0f ms documented: %.4f %% off\n", run, documented, drift);
    std::printf("goal median <= 1 ms: %s; goal p99 <= 3 ms: %s; goal run within 0.2 %%: %s\n",
                median <= 1 ? "met" : "MISSED", p99 <= 3 ? "met" : "MISSED", drift <= 0.2 ? "met" : "MISSED");
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
