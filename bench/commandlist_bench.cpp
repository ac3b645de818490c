// The command list at 100,000 rows: how long Insert at the top, Delete at the top and
// Add at the end take in the real window (handler plus the repaint that follows), and
// how much the rows add to the program's peak resident memory.
#include "app/tmain.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "editor/commandlistmodel.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/listgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Peak resident set size of this process in kB.
long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double maximum(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

template <typename P, typename F> std::vector<double> timeEach(int times, P &&prepare, F &&step)
{
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < times; ++i) {
        prepare(i);
        QCoreApplication::processEvents();
        t.start();
        step(i);
        QCoreApplication::processEvents(); // the repaint the change causes
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("config.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Config]\nLang=English\n");
    ini.close();
    Tmain window(AppOptions::parse({QStringLiteral("korvand"), QStringLiteral("--config-dir"), dir.path()}));
    window.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const long emptyPeak = peakRssKb();

    // Lines as Add writes them for a small robot: six channels and a time.
    QStringList lines;
    lines.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QString line;
        for (int n = 1; n <= 6; ++n)
            line += QStringLiteral("#%1P%2").arg(n).arg(1000 + (i * 7 + n * 13) % 1000);
        lines << line + QStringLiteral("T1000");
    }
    window.editor().commandList()->setLines(std::move(lines));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    const long loadedPeak = peakRssKb();

    ListGrid *grid = window.editor().commandGrid();
    const int reps = 50;
    const auto selectTop = [&](int) { grid->selectRow(0); };
    const std::vector<double> insert = timeEach(reps, selectTop, [&](int) { window.editor().btncmdInsertClick(); });
    const std::vector<double> remove = timeEach(reps, selectTop, [&](int) { window.editor().ItemDeleteClick(); });
    // A slider moved between two Adds (without a link, so nothing is sent).
    const std::vector<double> add = timeEach(
        reps,
        [&](int i) {
            const auto quiet = window.link().applyQuietly();
            window.panel().panel()->servo(1)->SetServoDQ(1000 + i);
        },
        [&](int) { window.editor().btnaddcmdClick(); });

    std::printf("rows: %d (now %d)\n", rows, window.editor().commandList()->count());
    std::printf("insert at top: median %.3f ms, max %.3f ms\n", median(insert), maximum(insert));
    std::printf("delete at top: median %.3f ms, max %.3f ms\n", median(remove), maximum(remove));
    std::printf("add at end:    median %.3f ms, max %.3f ms\n", median(add), maximum(add));
    std::printf("peak RSS: empty %.1f MB, loaded %.1f MB, difference %.1f MB (goal <= 20 MB)\n",
                double(emptyPeak) / 1024, double(loadedPeak) / 1024, double(loadedPeak - emptyPeak) / 1024);
    const bool ok = median(insert) <= 5 && median(remove) <= 5 && median(add) <= 5
                    && loadedPeak - emptyPeak <= 20 * 1024;
    std::printf("%s\n", ok ? "goal met" : "goal missed");
    return ok ? 0 : 1;
}
