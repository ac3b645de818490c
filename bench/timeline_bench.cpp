// The timeline at the sizes its goals name. A list naming all 32 channels in every row
// (10,000 rows; 100,000 for the edits and the memory):
// - the motion model built from the list (goal <= 50 ms),
// - the first paint of the whole list in the real window (goal <= 100 ms),
// - repaints while zooming and panning, at zooms from the whole list down to half a
//   second (goal: median <= 16 ms at each),
// - one row edit at 100,000 rows: the list's change, the model following it and the
//   timeline repainted at a working zoom (goal: median <= 2 ms),
// - what the model and the view add to the process at 100,000 rows (goal <= 30 MB).
#include "benchsupport.h"
#include "editor/commandlistmodel.h"
#include "timeline/motionmodel.h"
#include "timeline/timelinefeature.h"
#include "timeline/timelineview.h"
#include "processmemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

namespace {

using Bench::statusKb;

double median(const std::vector<double> &v)
{
    return Bench::percentile(v, 0.5);
}

// A robot walking: every row names all 32 channels, times of 100 to 1000 ms, now and
// then a relative row.
QStringList walk(int rows, int seed)
{
    QStringList lines;
    lines.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QString line;
        for (int n = 1; n <= 32; ++n) {
            const int swing = (i * 37 + n * 101 + seed) % 900;
            if ((i + n) % 17 == 0)
                line += QStringLiteral("#%1P%2%3").arg(n).arg(swing < 450 ? u'-' : u'+').arg(swing % 400);
            else
                line += QStringLiteral("#%1P%2").arg(n).arg(1050 + swing);
        }
        lines << line + QStringLiteral("T%1").arg(100 + (i * 53) % 900);
    }
    return lines;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// This thread's processor time in ms: beside the wall clock it shows how much of a
// figure is the program's own work when other builds load the machine.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

bool goal(const char *what, double value, double limit, const char *unit)
{
    const bool met = value <= limit;
    std::printf("%-58s %9.3f %s  (goal <= %g %s)  %s\n", what, value, unit, limit, unit, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    const int rows = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
    const int bigRows = argc > 2 ? std::max(1000, atoi(argv[2])) : 100000;
    bool ok = true;

    // Memory first, before anything else has raised the peak: a list of bigRows alone,
    // then the model and a painted view following it.
    {
        const QStringList lines = walk(bigRows, 0);
        CommandListModel list;
        list.setLines(lines);
        const long rssBefore = statusKb("VmRSS:");
        const bool fresh = Bench::resetPeak();
        const long peakBefore = fresh ? rssBefore : statusKb("VmHWM:");
        MotionModel model;
        model.follow(&list);
        TimelineView view(model);
        view.resize(600, 220);
        view.show();
        view.fitAll();
        view.repaint();
        const long rssAfter = statusKb("VmRSS:");
        const long peakAfter = statusKb("VmHWM:");
        std::printf("rows %d: model %.1f MB by its own count; resident +%.1f MB\n", bigRows,
                    double(model.bytes()) / 1048576.0, double(rssAfter - rssBefore) / 1024.0);
        ok = goal("memory the model and view add (peak resident)", double(peakAfter - peakBefore) / 1024.0, 30, "MB")
             && ok;
    }

    // Building the model from a list.
    {
        const QStringList lines = walk(rows, 1);
        std::vector<double> builds;
        for (int i = 0; i < 7; ++i) {
            MotionModel model;
            QElapsedTimer t;
            t.start();
            model.setLines(lines);
            builds.push_back(ms(t));
        }
        std::printf("rows %d, list length %.1f s\n", rows, [&] {
            MotionModel m;
            m.setLines(lines);
            return double(m.totalTime()) / 1000.0;
        }());
        ok = goal("model built (median of 7)", median(builds), 50, "ms") && ok;
    }

    // The real window, its timeline given room as a user would.
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("config.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Config]\nLang=English\nSplitterSizes=280,330\n");
    ini.close();
    Tmain window(AppOptions::parse({QStringLiteral("korvand"), QStringLiteral("--config-dir"), dir.path()}));
    window.resize(1000, 680);
    window.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    CommandListModel *list = window.editor().commandList();
    TimelineView *view = window.timeline().view();
    std::printf("timeline view %d x %d\n", view->width(), view->height());

    {
        std::vector<double> firsts;
        std::vector<double> cpu;
        for (int i = 0; i < 5; ++i) {
            list->setLines(walk(rows, 10 + i));
            QElapsedTimer t;
            const double c = cpuMs();
            t.start();
            view->fitAll();
            view->repaint();
            firsts.push_back(ms(t));
            cpu.push_back(cpuMs() - c);
        }
        ok = goal("first paint of the whole list (median of 5)", median(firsts), 100, "ms") && ok;
        std::printf("%58s processor time %.3f ms\n", "", median(cpu));
    }

    {
        // At each zoom, frames that zoom in and out at the pointer and pan.
        const double total = double(window.timeline().model().totalTime());
        const double spans[] = {total, total / 10, 60'000, 5'000, 500};
        for (const double span : spans) {
            view->scale().show(total / 3, span, view->width());
            std::vector<double> frames;
            std::vector<double> cpu;
            for (int f = 0; f < 60; ++f) {
                QElapsedTimer t;
                const double c = cpuMs();
                t.start();
                if (f % 3 == 0)
                    view->scale().zoomAt(view->width() * 0.3, f % 2 ? 1.08 : 1 / 1.08);
                else
                    view->scale().panBy(f % 2 ? 7 : -5);
                view->repaint();
                frames.push_back(ms(t));
                cpu.push_back(cpuMs() - c);
            }
            const QString what = QStringLiteral("repaint zooming and panning, %1 s in view (median)").arg(span / 1000.0, 0, 'f', 1);
            ok = goal(qPrintable(what), median(frames), 16, "ms") && ok;
            std::printf("%58s worst %.3f ms, processor time %.3f ms (median), %d rows drawn\n", "",
                        Bench::percentile(frames, 1.0), median(cpu), view->lastPaintRows());
        }
    }

    {
        list->setLines(walk(bigRows, 2));
        QCoreApplication::processEvents();
        MotionModel &model = window.timeline().model();
        const int middle = bigRows / 2;
        // A working zoom: 30 s around the middle of the list.
        view->scale().show(double(model.startOf(middle)) - 10'000, 30'000, view->width());
        view->repaint();
        std::vector<double> moves;
        std::vector<double> times;
        std::vector<double> inserts;
        std::vector<double> removes;
        // Where an edit's time goes: the list's change with everything that follows it,
        // and the timeline's repaint.
        std::vector<double> changes;
        std::vector<double> repaints;
        std::map<const std::vector<double> *, std::vector<double>> cpu;
        std::map<const std::vector<double> *, std::vector<double>> kindChanges;
        const auto timed = [&](std::vector<double> &into, const std::function<void()> &edit) {
            QElapsedTimer t;
            const double c = cpuMs();
            t.start();
            edit();
            const double changed = ms(t);
            view->repaint();
            const double total = ms(t);
            into.push_back(total);
            changes.push_back(changed);
            kindChanges[&into].push_back(changed);
            repaints.push_back(total - changed);
            cpu[&into].push_back(cpuMs() - c);
        };
        for (int i = 0; i < 40; ++i) {
            const QString line = list->line(middle);
            timed(moves, [&] {
                list->setLine(middle, QStringLiteral("#7P%1").arg(1000 + i * 10) + line.mid(line.indexOf(u'#', 1)));
            });
            timed(times, [&] { list->setLine(middle, CommandListModel::withRowTime(list->line(middle), 200 + i * 10)); });
            timed(inserts, [&] { list->insertLine(0, line); });
            timed(removes, [&] { list->removeLine(0); });
        }
        std::printf("rows %d\n", list->count());
        ok = goal("edit: a pulse in the middle row, model and view (median)", median(moves), 2, "ms") && ok;
        ok = goal("edit: the middle row's time, model and view (median)", median(times), 2, "ms") && ok;
        ok = goal("edit: a row inserted at the top, model and view (median)", median(inserts), 2, "ms") && ok;
        ok = goal("edit: the top row deleted, model and view (median)", median(removes), 2, "ms") && ok;
        std::printf("%58s of which the list's change %.3f ms, the repaint %.3f ms (medians)\n", "", median(changes),
                    median(repaints));
        std::printf("%58s the list's change: pulse %.3f, time %.3f, insert %.3f, delete %.3f ms (medians)\n", "",
                    median(kindChanges[&moves]), median(kindChanges[&times]), median(kindChanges[&inserts]),
                    median(kindChanges[&removes]));
        std::printf("%58s processor time: pulse %.3f, time %.3f, insert %.3f, delete %.3f ms (medians)\n", "",
                    median(cpu[&moves]), median(cpu[&times]), median(cpu[&inserts]), median(cpu[&removes]));
        QElapsedTimer t;
        t.start();
        view->fitAll();
        view->repaint();
        std::printf("(for reference) repaint of all %d rows fitted in view: %.3f ms\n", bigRows, ms(t));
    }

    std::printf("%s\n", ok ? "all goals met" : "goals MISSED");
    return ok ? 0 : 1;
}
