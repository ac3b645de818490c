// Batch download throughput: one 1 MiB command file into the simulated board over TCP
// on loopback, from pressing Start to the board's confirmation. The only pacing is the
// documented one, the 200 ms pause before a file and 10 ms from each "A" to its block,
// so the best possible time is 200 ms + 1024 x 10 ms; the ratio of that to the measured
// time shows what the program adds on top.
#include "benchsupport.h"

#include "app/tmain.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "storage/batchdownload.h"
#include "storage/tsvformsvupfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    constexpr qsizetype kFileSize = 1024 * 1024;

    QTemporaryDir dir;
    const QString storage = dir.filePath(QStringLiteral("storage"));
    QProcess sim;
    const QString url = Bench::startSim(sim, {QStringLiteral("--storage"), storage});
    if (url.isEmpty())
        return 1;

    QByteArray data(kFileSize, '\0');
    for (qsizetype i = 0; i < kFileSize; ++i)
        data[i] = char((i * 7919 + i / 1024) & 0xFF);
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != kFileSize)
            return 1;
    }

    const std::unique_ptr<Tmain> connected = Bench::connectedWindow(dir.path(), url);
    if (!connected)
        return 1;
    Tmain &window = *connected;

    const double limitMs = double(BatchDownload::kNextFileDelay.count())
        + double(kFileSize / BatchDownload::kBlockSize) * double(BatchDownload::kBlockDelay.count());
    double worst = 1e9;
    for (int run = 0; run < runs; ++run) {
        window.storage().MenuUpFileClick();
        TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame();
        if (!frame) {
            std::fprintf(stderr, "the dialog did not open\n");
            return 1;
        }
        frame->selectFiles({path});
        QElapsedTimer clock;
        clock.start();
        frame->startButton()->click();
        const QTableWidget *grid = frame->grid();
        auto stored = [grid] {
            const QTableWidgetItem *item = grid->item(0, TsvFormsvUpFiles::UpFileGridResult);
            return item && item->text() == QLatin1StringView("OK");
        };
        while (!stored() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!stored()) {
            std::fprintf(stderr, "the file was not confirmed within 60 s\n");
            return 1;
        }
        QFile copy(QDir(storage).filePath(QStringLiteral("big.txt")));
        if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != data) {
            std::fprintf(stderr, "the board's copy differs from the file\n");
            return 1;
        }
        const double ratio = limitMs / ms;
        worst = std::min(worst, ratio);
        std::printf("run %d: 1 MiB in %.1f ms (pacing limit %.0f ms): ratio %.3f\n", run + 1, ms, limitMs, ratio);
        frame->btnUpCloseClick();
        while (TsvFormsvUpFiles::UpFilesFrame())
            QTest::qWait(5);
        QTest::qWait(300); // let the file-list refresh go by
    }
    std::printf("batch download over TCP: worst ratio to the pacing limit %.3f; goal >= 0.9: %s\n", worst,
                worst >= 0.9 ? "met" : "MISSED");
    sim.terminate();
    sim.waitForFinished(3000);
    return 0;
}
