#pragma once

// This process's memory as Linux reports it, for the benchmarks that measure it.
#include <QByteArray>
#include <QFile>

namespace Bench {

// A field of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" the present).
inline long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak at the present resident size, so each step's own peak shows.
inline bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace Bench
