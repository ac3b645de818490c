#pragma once

#include <QMutex>
#include <QtGlobal>

// The run of host playback the window wants played (0 for none), shared by the window's
// thread and the playback's. A row goes out only under the lock and only for the
// current run, so once the window has set another run no row of the old one leaves.
struct PlaybackRun
{
    QMutex mutex;
    quint64 current = 0;

    void set(quint64 run)
    {
        QMutexLocker lock(&mutex);
        current = run;
    }
    quint64 get()
    {
        QMutexLocker lock(&mutex);
        return current;
    }
};
