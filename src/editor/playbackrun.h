#pragma once

#include <QMutex>
#include <QtGlobal>

#include <atomic>

// The run of host playback the window wants played (0 for none), shared by the window's
// thread and the playback's. A row goes out only under the lock and only for the
// current run, so once the window has set another run no row of the old one leaves.
// Reading takes no lock: the link's thread, which runs at a higher priority, must never
// wait for a window's thread that was preempted while it only looked.
struct PlaybackRun
{
    QMutex mutex;
    std::atomic<quint64> current{0};

    void set(quint64 run)
    {
        QMutexLocker lock(&mutex);
        current.store(run);
    }
    quint64 get() const { return current.load(); }
};
