// Live-send latency: from a channel's value change in the window to the last byte of
// its command reaching the simulated board over TCP on loopback. Both sides stamp
// with CLOCK_MONOTONIC, so their times compare directly. With --stress the window
// repaints a large widget at 60 frames a second and scrolls a 10,000-row list, and a
// busy process runs on every core.
#include "benchstress.h"
#include "benchsupport.h"

#include "app/tmain.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>

using Bench::monotonicMs;
using Bench::percentile;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool stressed = args.contains(QStringLiteral("--stress"));
    int samples = 300;
    for (const QString &a : args) {
        if (!a.startsWith(u'-'))
            samples = std::max(10, a.toInt());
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

    QFile log(timelog);
    if (!log.open(QIODevice::ReadOnly))
        return 1;
    log.readAll();

    std::unique_ptr<Bench::Stress> stress;
    if (stressed)
        stress = std::make_unique<Bench::Stress>();
    TFServo *servo = window.panel().panel()->servo(5);
    std::vector<double> latencies;
    for (int i = 0; i < samples; ++i) {
        const int pulse = 1000 + (i % 2) * 500 + i % 97;
        const QByteArray expected = "rx #5P" + QByteArray::number(pulse) + "T100";
        const double t0 = monotonicMs();
        servo->SetServoDQ(pulse);
        double arrived = -1;
        QElapsedTimer limit;
        limit.start();
        while (arrived < 0 && limit.elapsed() < 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            while (log.canReadLine() || !log.atEnd()) {
                const QByteArray line = log.readLine().trimmed();
                if (line.isEmpty())
                    break;
                const qsizetype space = line.indexOf(' ');
                if (line.mid(space + 1) == expected)
                    arrived = line.left(space).toDouble();
            }
        }
        if (arrived < 0) {
            std::fprintf(stderr, "command %d never arrived\n", i);
            return 1;
        }
        latencies.push_back(arrived - t0);
        QTest::qWait(25); // let the throttle fall idle, as between two separate moves
    }

    stress.reset();
    const double median = percentile(latencies, 0.5);
    const double p99 = percentile(latencies, 0.99);
    std::printf("live-send latency over %d commands%s: median %.2f ms, p99 %.2f ms, max %.2f ms\n", samples,
                stressed ? " under stress" : "", median, p99, *std::max_element(latencies.begin(), latencies.end()));
    std::printf("link thread priority: %s\n", Bench::linkThreadPriority(window));
    std::printf("goal median <= 12 ms: %s; goal p99 <= 12 ms: %s\n", median <= 12 ? "met" : "MISSED",
                p99 <= 12 ? "met" : "MISSED");
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
