/*
 * Drives a HostPlayback whose hooks read this object's rows and run number and turn its progress
 * into signals carrying that number. start() stores both before starting the player, because the
 * hooks look them up on each call. The shared run is checked at the start and again before each
 * row is sent.
 */
#include "playbackworker.h"

#include "link/protocol.h"
#include "link/threadhandoff.h"

PlaybackWorker::PlaybackWorker(Wire wire, std::shared_ptr<PlaybackRun> run, QObject *parent)
    : QObject(parent)
    , m_wire(std::move(wire))
    , m_current(std::move(run))
{
}

PlaybackWorker::~PlaybackWorker() = default;

bool PlaybackWorker::event(QEvent *event)
{
    return ThreadHandoff::take(this, event) || QObject::event(event);
}

HostPlayback &PlaybackWorker::playback()
{
    if (m_playback)
        return *m_playback;
    // Made here so that its timers belong to this thread.
    HostPlayback::Hooks hooks;
    hooks.rowCount = [this] { return int(m_rows.size()); };
    // value() gives an empty string, not a failed index, if setRows() has shortened the list below
    // row.
    hooks.line = [this](int row) { return m_rows.value(row); };
    hooks.linkOpen = [this] { return m_wire.linkOpen && m_wire.linkOpen(); };
    hooks.playRow = [this](int row, const QString &line) {
        {
            // Held across check and send, so set() waits for a row already going out. The scope
            // ends before rowPlayed: a directly connected slot calling set() would deadlock on
            // this non-recursive mutex.
            QMutexLocker lock(&m_current->mutex);
            if (m_current->current != m_run) {
                m_playback->stop(); // the window stopped this run
                return;
            }
            if (m_wire.send) {
                const QString sent = m_wire.send(line);
                if (sent != line)
                    m_playback->timeAfter(sent);
            }
        }
        ThreadHandoff::release(this);
        emit rowPlayed(m_run, row, line);
    };
    hooks.showTime = [this](qint64 time) {
        ThreadHandoff::release(this);
        emit timeShown(m_run, time);
    };
    hooks.ended = [this](HostPlayback::End end) {
        ThreadHandoff::release(this);
        emit ended(m_run, int(end));
    };
    m_playback = new HostPlayback(std::move(hooks), this);
    return *m_playback;
}

void PlaybackWorker::start(quint64 run, bool cycle, const QStringList &rows)
{
    // An unlocked look suffices, since playRow repeats the check under the lock.
    if (m_current->get() != run)
        return; // stopped before it began
    m_run = run;
    m_rows = rows;
    playback().start(cycle);
}

void PlaybackWorker::stop()
{
    if (m_playback)
        m_playback->stop();
}
