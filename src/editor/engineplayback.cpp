/*
 * Relays playback between the window and a PlaybackWorker that may live on another thread:
 * commands go out as posted calls, and news comes back as signals that end in the window's hooks.
 * Each start takes a new run number and puts it in the shared m_current, which goes back to 0 on a
 * stop, at the end of a run and on destruction. News carries the number of its run, and whatever
 * does not match m_current is dropped.
 */
#include "engineplayback.h"

#include "link/threadhandoff.h"

#include <QThread>

// The worker shares m_current, so that member must stay declared before m_worker. The worker gets
// no parent, because Qt does not move a child object to another thread.
EnginePlayback::EnginePlayback(Window window, PlaybackWorker::Wire wire, QThread *thread, QObject *parent)
    : QObject(parent)
    , m_window(std::move(window))
    , m_worker(new PlaybackWorker(std::move(wire), m_current))
{
    if (thread)
        m_worker->moveToThread(thread);
    connect(m_worker, &PlaybackWorker::rowPlayed, this, &EnginePlayback::onRowPlayed);
    connect(m_worker, &PlaybackWorker::timeShown, this, &EnginePlayback::onTimeShown);
    connect(m_worker, &PlaybackWorker::ended, this, &EnginePlayback::onEnded);
}

EnginePlayback::~EnginePlayback()
{
    m_current->set(0);
    // Ends with its thread at the latest, which runs everything posted before it ends.
    if (m_worker) {
        m_worker->disconnect(this); // now, so nothing here reads it after the mark
        ThreadHandoff::release(m_worker);
        m_worker->deleteLater();
    }
}

void EnginePlayback::start(bool cycle)
{
    // Runs count from 1, so 0 matches none. Start, stop, start gives 1, 0, 2, and a row of run 1
    // still queued is dropped.
    const quint64 run = ++m_run;
    m_current->set(run);
    m_active = true;
    m_cycle = cycle;
    m_row = -1;
    PlaybackWorker *worker = m_worker;
    const QStringList rows = m_window.lines ? m_window.lines() : QStringList();
    ThreadHandoff::post(worker, [worker, run, cycle, rows] { worker->start(run, cycle, rows); });
}

void EnginePlayback::stop()
{
    // Cleared before the post, so news is refused even while the worker has yet to handle the
    // stop.
    m_current->set(0);
    m_active = false;
    m_cycle = false;
    PlaybackWorker *worker = m_worker;
    ThreadHandoff::post(worker, [worker] { worker->stop(); });
}

void EnginePlayback::listChanged()
{
    if (!m_active || !m_window.lines)
        return;
    PlaybackWorker *worker = m_worker;
    const QStringList rows = m_window.lines();
    ThreadHandoff::post(worker, [worker, rows] { worker->setRows(rows); });
}

bool EnginePlayback::event(QEvent *event)
{
    ThreadHandoff::acquire(m_worker); // its news, emitted on its thread
    return QObject::event(event);
}

void EnginePlayback::onRowPlayed(quint64 run, int row, const QString &line)
{
    if (run != m_current->get())
        return; // played before a stop it had not heard of yet
    m_row = row;
    if (m_window.rowPlayed)
        m_window.rowPlayed(row, line);
}

void EnginePlayback::onTimeShown(quint64 run, qint64 time)
{
    if (run == m_current->get() && m_window.showTime)
        m_window.showTime(time);
}

void EnginePlayback::onEnded(quint64 run, int end)
{
    if (run != m_current->get())
        return;
    // The state is reset before the hook runs, so the hook sees an inactive playback and can start
    // a new run without having it undone here.
    m_current->set(0);
    m_active = false;
    m_cycle = false;
    if (m_window.ended)
        m_window.ended(HostPlayback::End(end));
}
