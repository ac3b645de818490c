#pragma once

// What every benchmark shares, QtCore only: the simulated board as a child process, the
// clock, the event loop run until an outcome, and the statistics they print.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace Bench {

inline double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Runs the event loop (no polling sleeps, which would disturb the timers) until done()
// or the limit.
inline void runUntil(const std::function<bool()> &done, int limitMs)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    check.start(20);
    loop.exec();
}

// A list of rows of mixed times from 20 to 400 ms, the same every run; each row names
// its index, so its arrival can be told apart. times gets each row's time.
inline QStringList mixedTimeRows(int rows, std::vector<int> &times)
{
    QStringList lines;
    quint32 seed = 12345;
    for (int i = 0; i < rows; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int t = 20 + int((seed >> 8) % 381);
        times.push_back(t);
        lines << QStringLiteral("#1P%1#2P%2T%3").arg(1000 + i).arg(2000 - i).arg(t);
    }
    return lines;
}

// When the simulated board received each line, from its --timelog-monotonic log; -1
// for a line it did not receive.
inline std::vector<double> arrivals(const QString &timelog, const QStringList &lines)
{
    std::vector<double> arrived(size_t(lines.size()), -1);
    QFile log(timelog);
    if (!log.open(QIODevice::ReadOnly))
        return arrived;
    while (!log.atEnd()) {
        const QByteArray line = log.readLine().trimmed();
        const qsizetype space = line.indexOf(' ');
        const int row = int(lines.indexOf(QString::fromLatin1(line.mid(space + 4)))); // after " rx "
        if (space > 0 && line.mid(space + 1, 3) == "rx " && row >= 0)
            arrived[size_t(row)] = line.left(space).toDouble();
    }
    return arrived;
}

// Starts the simulated board on a free TCP port; its address, or empty after saying
// why on stderr.
// The benchmarks time the program's own work and look for the exact commands they
// caused: the gentle first move after connecting (on by default) would lengthen them.
inline void writeBenchConfig(const QString &dir)
{
    QFile f(dir + QStringLiteral("/config.ini"));
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.write("[Config]\nSoftStart=0\n");
}

inline QString startSim(QProcess &sim, QStringList args)
{
    args.prepend(QStringLiteral("0"));
    args.prepend(QStringLiteral("--tcp"));
    const QString program = QStringLiteral(KORVAND_BIN_DIR "/korvand-board-sim");
    // The board stands for a microcontroller of its own: where the system allows it, it
    // runs at real-time priority, so a loaded machine delays its stamps no more than a
    // real board's.
    if (QFile::exists(QStringLiteral("/usr/bin/chrt"))) {
        sim.start(QStringLiteral("/usr/bin/chrt"), QStringList{QStringLiteral("-f"), QStringLiteral("1"), program} + args);
        if (sim.waitForReadyRead(5000))
            return QString::fromUtf8(sim.readLine()).trimmed();
        sim.kill();
        sim.waitForFinished(2000);
    }
    sim.start(program, args);
    if (!sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the simulated board did not start\n");
        return {};
    }
    return QString::fromUtf8(sim.readLine()).trimmed();
}

} // namespace Bench
