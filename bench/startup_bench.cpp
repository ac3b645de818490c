// Start-up: from starting the process to the first painted main window, with a full
// config.ini, as a ratio to a minimal Qt window measured in the same run.
#include "app/tmain.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "settings/settings.h"
#include "panel/panellayouts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Prints once the watched window has painted, then ends the process; with a grab path,
// saves the window as it first showed (to compare the look before and after a change).
class FirstPaint final : public QObject
{
public:
    explicit FirstPaint(QString grabPath)
        : m_grabPath(std::move(grabPath))
    {
    }

    // Sees each event of the watched window before the window does. Returning false at the end
    // passes the event on, so the paint still takes place.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            // Set before anything else because the later grab() renders the widget again, and
            // those paint events come back through this filter; without the flag they would print
            // and queue a second exit.
            m_done = true;
            std::puts("painted");
            // The parent reads stdout through a pipe, which stdio buffers in full; without the
            // flush the word would leave only at exit and the parent would time the shutdown as
            // well.
            std::fflush(stdout);
            auto *window = static_cast<QWidget *>(watched);
            // Queued, so the grab and the exit run from the event loop after this paint has
            // returned, not inside it. The raw window pointer stays valid because child() owns the
            // window until exec() returns.
            QMetaObject::invokeMethod(
                qApp,
                [window, path = m_grabPath] {
                    if (!path.isEmpty() && !window->grab().save(path))
                        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QString m_grabPath;
    bool m_done = false;
};

// Runs in the measured process. The window is declared last, so it is destroyed before the watcher
// and the application it depends on.
int child(int argc, char *argv[], const QString &kind, const QString &configDir, const QString &grabPath)
{
    QApplication app(argc, argv);
    FirstPaint watcher(grabPath);
    std::unique_ptr<QWidget> window;
    if (kind == QLatin1StringView("korvand"))
        window = std::make_unique<Tmain>(
            AppOptions::parse({QStringLiteral("korvand"), QStringLiteral("--config-dir"), configDir}));
    else
        window = std::make_unique<QWidget>();
    // Both kinds get the same size, so the ratio doesn't reflect a difference in painted area.
    window->resize(1000, 680);
    // Installed before show(), so the first paint can't slip past the watcher.
    window->installEventFilter(&watcher);
    window->show();
    return app.exec();
}

void writeFullConfig(const QString &dir)
{
    Settings s(dir + QStringLiteral("/config.ini"));
    QList<QPair<QString, QString>> values;
    for (const QString &key : {Settings::kLang, Settings::kDelaySendTime, Settings::kTcpHost, Settings::kTcpPort,
                               Settings::kCom, Settings::kBaud, Settings::kImageUrl, Settings::k3dofPitch,
                               Settings::k3dofRoll, Settings::k3dofWu, Settings::kDonotTipAGF, Settings::kFMQ,
                               Settings::kServoAngle, Settings::kServoShowAngle, Settings::kReferPosition})
        values.append({key, Settings::defaultValue(key)});
    values.append({Settings::kServoSet, PanelLayouts::humanoid17()});
    QString files;
    for (int i = 0; i < 60; ++i)
        files += QStringLiteral("{\"name\":\"action%1.txt\",\"size\":%2},").arg(i).arg(1000 + i);
    // Drops the comma after the last entry, which JSON doesn't allow before the closing bracket.
    files.chop(1);
    values.append({Settings::kFileList, QStringLiteral("{\"FileList\":[") + files + QStringLiteral("]}")});
    for (int n = 1; n <= 32; ++n)
        values.append({Settings::colorKey(n), QStringLiteral("Darkorchid")});
    for (const QString &key : Settings::uartBaudKeys() + Settings::ps2Keys() + Settings::nrfKeys())
        values.append({key, Settings::defaultValue(key)});
    s.setValues(values);
}

double runOnce(const QString &self, const QString &kind, const QString &configDir)
{
    QProcess p;
    QElapsedTimer clock;
    // Started before the process, so the cost of launching it counts too.
    clock.start();
    p.start(self, {QStringLiteral("--child"), kind, configDir});
    while (p.waitForReadyRead(10000)) {
        if (p.readAll().contains("painted"))
            break;
    }
    // Read before waiting for the exit, so the child's teardown stays out of the figure.
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    p.waitForFinished(5000);
    return ms;
}

// Takes a copy, since it sorts. The vector must not be empty; 15 values give index 7, the middle
// one, and an even count gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // One start, for a profiler or a look: --child korvand|minimal CONFIGDIR [GRAB.png].
    if (argc >= 4 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                     argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString());
    // Fills CONFIGDIR as the runs use it.
    if (argc >= 3 && QByteArray(argv[1]) == "--write-config") {
        QCoreApplication app(argc, argv);
        writeFullConfig(QString::fromLocal8Bit(argv[2]));
        return 0;
    }

    QCoreApplication app(argc, argv);
    // Text that isn't a number reads as 0 and so becomes 3 runs, which also keeps median() from
    // getting an empty vector.
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    writeFullConfig(dir.path());
    const QString self = QCoreApplication::applicationFilePath();
    runOnce(self, QStringLiteral("minimal"), dir.path()); // warm the caches for both
    runOnce(self, QStringLiteral("korvand"), dir.path());
    std::vector<double> minimal, korvand;
    for (int i = 0; i < runs; ++i) { // interleaved, so both see the same machine
        minimal.push_back(runOnce(self, QStringLiteral("minimal"), dir.path()));
        korvand.push_back(runOnce(self, QStringLiteral("korvand"), dir.path()));
    }
    // Medians keep one slow start from swaying the result: 150 ms against 100 ms gives 1.50, which
    // still meets the goal.
    const double ratio = median(korvand) / median(minimal);
    std::printf("start-up to first paint over %d runs: minimal Qt window %.1f ms, KORVAND %.1f ms, ratio %.2f\n",
                runs, median(minimal), median(korvand), ratio);
    std::printf("goal ratio <= 1.5: %s\n", ratio <= 1.5 ? "met" : "MISSED");
    return 0;
}
