#pragma once

#include "editor/hostplayback.h"
#include "editor/playbackrun.h"
#include "link/playbackwire.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

// Host playback on the link's own thread: the clock, the rows it reads and the send of
// each row all live there, so a window busy painting never delays a row. It plays from
// its own copy of the list, which the window replaces after every edit; what it did is
// reported back through queued signals, tagged with the run they belong to.
class PlaybackWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaybackWorker)

public:
    using Wire = PlaybackWire;

    // run: the run the window wants played, checked as each row goes out, so a stop
    // takes effect at once, whatever is still queued for this thread.
    PlaybackWorker(Wire wire, std::shared_ptr<PlaybackRun> run, QObject *parent = nullptr);
    ~PlaybackWorker() override;

    void start(quint64 run, bool cycle, const QStringList &rows);
    void stop();
    void setRows(const QStringList &rows) { m_rows = rows; }
    bool isArmed() const { return m_playback && m_playback->isArmed(); }

protected:
    bool event(QEvent *event) override;

signals:
    void rowPlayed(quint64 run, int row, const QString &line);
    void timeShown(quint64 run, qint64 time);
    void ended(quint64 run, int end);

private:
    HostPlayback &playback();

    Wire m_wire;
    std::shared_ptr<PlaybackRun> m_current;
    HostPlayback *m_playback = nullptr; // made on this thread, at the first start
    QStringList m_rows;
    quint64 m_run = 0;
};
