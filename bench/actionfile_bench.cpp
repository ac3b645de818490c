// Opening and saving a 100,000-row action file: time and peak memory of each, as a
// ratio to reading and writing the same bytes with plain Qt file calls in the same run.
#include "editor/actionfiles.h"
#include "panel/panelstate.h"
#include "processmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using Bench::resetPeak;
using Bench::statusKb;

// This process's processor time in ms: on a shared machine it shows the work apart from
// the waits for a core.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Both vectors get one entry per run, in run order, while peakKb keeps the largest growth over the
// runs.
struct Step
{
    std::vector<double> ms;
    std::vector<double> cpu;
    long peakKb = 0; // most that one run added to the resident size
};

// Runs the work reps times back to back with no warm-up run, so a slow first run is in the figures
// and it is the median that damps it.
Step measure(int reps, const std::function<void()> &run)
{
    Step step;
    QElapsedTimer t;
    for (int i = 0; i < reps; ++i) {
        // The kernel's peak mark does not fall by itself, so it has to go back before each run. If
        // the reset fails, the mark may still hold an earlier, higher peak, so that run leaves
        // peakKb alone; with no reset at all the report shows +0.0 MB.
        const bool reset = resetPeak();
        const long before = statusKb("VmRSS:");
        const double cpu = cpuMs();
        t.start();
        run();
        step.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        step.cpu.push_back(cpuMs() - cpu);
        if (reset)
            step.peakKb = std::max(step.peakKb, statusKb("VmHWM:") - before);
    }
    return step;
}

// Takes a copy, so sorting leaves the step's run order intact. An even count gives the upper
// middle value: of 4 runs, index 2, the third smallest. The vector must not be empty, which the
// minimum of one run ensures.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    // Lines as Add writes them for a small robot, with a sound and a delay now and then.
    QStringList lines;
    lines.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Out of every 100 rows, index 50 is a sound, index 99 a delay and the other 98 are moves.
        if (i % 100 == 50) {
            lines << QStringLiteral("#MP3=0001");
        } else if (i % 100 == 99) {
            lines << QStringLiteral("#Delay=200");
        } else {
            QString line;
            // Positions stay within 1000 to 1999 and vary by row and channel: row 0 starts
            // "#1P1013#2P1026", row 1 "#1P1020#2P1033".
            for (int n = 1; n <= 6; ++n)
                line += QStringLiteral("#%1P%2").arg(n).arg(1000 + (i * 7 + n * 13) % 1000);
            lines << line + QStringLiteral("T1000");
        }
    }
    ActionFiles::Panel panel;
    panel.ServoCK.fill(1500);
    panel.colors.fill(0xFF6495ED);
    QList<PanelState::Entry> entries;
    // Lays 32 servos out in 4 rows of 8: n = 8 lands at 705, 5 and n = 9 starts the next row at 5,
    // 95.
    for (int n = 1; n <= 32; ++n)
        entries.append(
            PanelState::Entry{n, true, 5 + 100 * ((n - 1) % 8), 5 + 90 * ((n - 1) / 8), 1500, true, 0});
    panel.ServoPosition = PanelState::build(entries);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("walk.kvx"));
    const QString plainFile = dir.filePath(QStringLiteral("plain.kvx"));

    bool failed = false;
    // Saving has to come first, because the open step and the plain copy both read the file it
    // leaves. A returned value means an error, and |= keeps an early failure from being hidden by
    // a later success.
    const Step save =
        measure(reps, [&] { failed |= ActionFiles::SaveConfig(file, lines, panel).has_value(); });
    ActionFiles::Pulses refs{};
    refs.fill(1500);
    qsizetype opened = 0;
    // The result is destroyed inside the timed call, so freeing the rows counts towards the open
    // time as well.
    const Step open = measure(reps, [&] {
        const ActionFiles::Opened result = ActionFiles::OpenConfig(file, true, refs, refs);
        failed |= result.error.has_value();
        opened = result.lines.size();
    });

    // Read once outside the timing, so the plain write puts down exactly the bytes that SaveConfig
    // produced.
    QByteArray bytes;
    {
        QFile f(file);
        failed |= !f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    // The file closes when the lambda ends, so flushing Qt's buffer and closing are timed too.
    // Nothing forces the data to disk.
    const Step plainWrite = measure(reps, [&] {
        QFile f(plainFile);
        failed |= !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size();
    });
    const Step plainRead = measure(reps, [&] {
        QFile f(plainFile);
        failed |= !f.open(QIODevice::ReadOnly) || f.readAll().size() != bytes.size();
    });
    // The row count comes from the last open. Exit code 2 means the figures are void, apart from 1
    // for a missed goal.
    if (failed || opened != rows) {
        std::fprintf(stderr, "a save or an open failed\n");
        return 2;
    }

    // The ratios use elapsed time; processor time is printed but decides nothing.
    const double saveRatio = median(save.ms) / median(plainWrite.ms);
    const double openRatio = median(open.ms) / median(plainRead.ms);
    std::printf("rows: %d, file: %.1f MB, runs: %d\n", rows, double(bytes.size()) / 1048576, reps);
    const auto report = [](const char *name, const Step &step, const char *plainName, const Step &plain) {
        std::printf("%s: median %.1f ms (processor %.1f ms), peak +%.1f MB; %s %.1f ms (processor %.1f ms), "
                    "peak +%.1f MB; ratio %.1f\n",
                    name, median(step.ms), median(step.cpu), double(step.peakKb) / 1024, plainName,
                    median(plain.ms), median(plain.cpu), double(plain.peakKb) / 1024,
                    median(step.ms) / median(plain.ms));
    };
    report("save", save, "plain write", plainWrite);
    report("open", open, "plain read", plainRead);
    const bool ok = median(save.ms) < 1000 && median(open.ms) < 1000 && saveRatio <= 3 && openRatio <= 3;
    std::printf("%s (goal: each under 1 s and at most 3 times plain)\n", ok ? "goal met" : "goal missed");
    return ok ? 0 : 1;
}
