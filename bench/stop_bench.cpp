// Emergency-stop latency: from F12 pressed in the window (the focus in a text box) to
// the stop command's line at the simulated board over TCP on loopback, with the window
// idle, during host playback and during a list download. Both sides stamp with
// CLOCK_MONOTONIC, so their times compare directly. The key goes in as the platform
// delivers it, through the window's QWindow.
#include "benchsupport.h"

#include "editor/commandlistmodel.h"
#include "editor/engineplayback.h"
#include "storage/listdownload.h"
#include "ui/tmsgframe.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using Bench::monotonicMs;
using Bench::percentile;
using Bench::runUntil;

namespace {

constexpr double kGoalMs = 50;

// Reads the board's time log as it grows, for the stop command's arrivals.
class StopLog
{
public:
    explicit StopLog(const QString &path)
        : m_file(path)
    {
        if (m_file.open(QIODevice::ReadOnly))
            m_file.readAll();
    }
    bool isOpen() const { return m_file.isOpen(); }

    // When the next stop command arrived; -1 when none came within the limit.
    double nextStop(int limitMs)
    {
        double arrived = -1;
        runUntil(
            [&] {
                while (arrived < 0) {
                    const QByteArray line = m_file.readLine().trimmed();
                    if (line.isEmpty())
                        break;
                    const qsizetype space = line.indexOf(' ');
                    if (line.mid(space + 1) == "rx #STOP")
                        arrived = line.left(space).toDouble();
                }
                return arrived >= 0;
            },
            limitMs);
        return arrived;
    }

private:
    QFile m_file;
};

struct Scenario
{
    const char *name;
    std::vector<double> latencies;
    int lost = 0;
};

// Presses F12 and gives the latency to the board's line, or -1.
double pressAndMeasure(Tmain &window, StopLog &log)
{
    QWindow *handle = window.windowHandle();
    const double t0 = monotonicMs();
    QTest::keyClick(handle, Qt::Key_F12);
    const double arrived = log.nextStop(2000);
    return arrived < 0 ? -1 : arrived - t0;
}

void record(Scenario &s, double latency)
{
    if (latency < 0)
        ++s.lost;
    else
        s.latencies.push_back(latency);
}

// Closes the message box the stop leads to (a download told as stopped).
void answerOutcome()
{
    runUntil([] { return TMsgFrame::CurrentMsgFrame() != nullptr; }, 10000);
    if (TMsgFrame *frame = TMsgFrame::CurrentMsgFrame())
        frame->button(TMsgDlgBtn::mbOK)->click();
    runUntil([] { return TMsgFrame::CurrentMsgFrame() == nullptr; }, 5000);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(5, atoi(argv[1])) : 30;

    QTemporaryDir dir;
    const QString timelog = dir.filePath(QStringLiteral("time.log"));
    QProcess sim;
    const QString url = Bench::startSim(sim, {QStringLiteral("--timelog"), timelog, QStringLiteral("--timelog-monotonic")});
    const std::unique_ptr<Tmain> connected = url.isEmpty() ? nullptr : Bench::connectedWindow(dir.path(), url);
    if (!connected)
        return 1;
    Tmain &window = *connected;
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window did not become active\n");
        return 1;
    }
    window.editor().timeBox()->setFocus();
    StopLog log(timelog);
    if (!log.isOpen())
        return 1;

    Scenario idle{"idle", {}, 0};
    for (int i = 0; i < samples; ++i) {
        record(idle, pressAndMeasure(window, log));
        QTest::qWait(20);
    }

    // Cycle play of short rows: each press lands while rows go out.
    Scenario playing{"during host playback", {}, 0};
    QStringList rows;
    for (int i = 0; i < 8; ++i)
        rows << QStringLiteral("#%1P%2T40").arg(1 + i % 4).arg(1000 + 100 * i);
    window.editor().commandList()->setLines(rows);
    auto *cycle = window.findChild<QPushButton *>(QStringLiteral("btncplay"));
    for (int i = 0; i < samples; ++i) {
        cycle->click();
        QTest::qWait(50 + 17 * (i % 7)); // a different moment of the row each time
        if (!window.editor().playback()->isActive()) {
            std::fprintf(stderr, "playback did not start\n");
            return 1;
        }
        record(playing, pressAndMeasure(window, log));
    }

    // A long list streaming into the board's storage.
    Scenario downloading{"during a list download", {}, 0};
    rows.clear();
    for (int i = 0; i < 20000; ++i)
        rows << QStringLiteral("#1P%1#2P%2T100").arg(1000 + i % 1000).arg(2000 - i % 900);
    window.editor().commandList()->setLines(rows);
    auto *download = window.findChild<ListDownload *>();
    auto *btndown = window.findChild<QPushButton *>(QStringLiteral("btndown"));
    const int downloads = std::max(5, samples / 3);
    for (int i = 0; i < downloads; ++i) {
        btndown->click();
        const int rowsFirst = 50 + 37 * (i % 5);
        runUntil([&] { return window.link().state().Downhang >= rowsFirst; }, 10000);
        if (download->phase() != ListDownload::Phase::Streaming) {
            std::fprintf(stderr, "the download did not stream\n");
            return 1;
        }
        record(downloading, pressAndMeasure(window, log));
        answerOutcome();
        runUntil([&] { return btndown->isEnabled(); }, 5000);
    }

    bool allMet = true;
    for (const Scenario *s : {&idle, &playing, &downloading}) {
        if (s->latencies.empty()) {
            std::printf("%s: no stop arrived (%d lost): MISSED\n", s->name, s->lost);
            allMet = false;
            continue;
        }
        const double worst = *std::max_element(s->latencies.begin(), s->latencies.end());
        const bool met = s->lost == 0 && worst <= kGoalMs;
        allMet = allMet && met;
        std::printf("stop %s over %zu presses: median %.2f ms, p90 %.2f ms, max %.2f ms%s\n", s->name,
                    s->latencies.size(), percentile(s->latencies, 0.5), percentile(s->latencies, 0.9), worst,
                    s->lost ? qPrintable(QStringLiteral(", %1 never arrived").arg(s->lost)) : "");
        std::printf("goal every press <= %.0f ms %s: %s\n", kGoalMs, s->name, met ? "met" : "MISSED");
    }
    sim.terminate();
    sim.waitForFinished(3000);
    return allMet ? 0 : 2;
}
