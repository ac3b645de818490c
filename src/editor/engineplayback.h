#pragma once

#include "editor/hostplayback.h"
#include "editor/playbackworker.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

// The window's host playback: the clock runs on the link's thread (PlaybackWorker) and
// this side starts and stops it, hands it the list after every edit and hears what it
// played. A stop takes effect at once: no row goes out after stop() returns.
class EnginePlayback final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnginePlayback)

public:
    // What the window does with what was played; called on the window's thread.
    struct Window
    {
        std::function<QStringList()> lines;
        // The row went out: select it and show its pose.
        std::function<void(int row, const QString &line)> rowPlayed;
        std::function<void(qint64 time)> showTime;
        std::function<void(HostPlayback::End end)> ended;
    };

    EnginePlayback(Window window, PlaybackWorker::Wire wire, QThread *thread, QObject *parent = nullptr);
    ~EnginePlayback() override;

    // Starts from the first row with the list as it is now.
    void start(bool cycle);
    // Stops without calling the ended hook.
    void stop();
    // The list changed: the playing copy follows.
    void listChanged();

    bool isActive() const { return m_active; }
    // A later row can still go out.
    bool isArmed() const { return m_active; }
    bool Playxh() const { return m_active && m_cycle; }
    // The row last played.
    int playhang() const { return m_row; }

protected:
    bool event(QEvent *event) override;

private:
    void onRowPlayed(quint64 run, int row, const QString &line);
    void onTimeShown(quint64 run, qint64 time);
    void onEnded(quint64 run, int end);

    Window m_window;
    std::shared_ptr<PlaybackRun> m_current = std::make_shared<PlaybackRun>();
    PlaybackWorker *m_worker = nullptr; // lives on the playback thread
    quint64 m_run = 0;
    bool m_active = false;
    bool m_cycle = false;
    int m_row = -1;
};
