#pragma once

#include "link/donotsend.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// Sends the servo panel's changes to the board as they happen. A changed channel is
// handed on at once as a move (the link's own thread paces moves: at most one per
// 10 ms tick, for the channel changed last, with its newest value); the master
// slider's frame leaves 200 ms after it began to move. Both stay quiet while donotsend
// is set, which every bulk update sets.
class LiveSend final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveSend)

public:
    struct Channel
    {
        int number = 0;
        int pulse = 0;
    };

    // How the sender reads and writes the panel's channels.
    struct Channels
    {
        std::function<int(int channel)> pulse;        // P of one channel
        std::function<void(int pulse)> setAllPulses;  // every channel, shown or hidden
        std::function<QList<Channel>()> shownPulses;  // the shown channels, ascending
    };

    LiveSend(DonotSend &donotsend, Channels channels, QObject *parent = nullptr);

    // The time of a master-slider frame, taken as it stands; "1000" until set.
    void setTimeTextSource(std::function<QString()> source);

    // A channel's slider changed, by the user or by the program.
    void ServoChang(int channel);
    // Several channels took new values at once (a pose shown from the timeline): they
    // leave together in one move, paced like a slider.
    void PoseChang(const QList<int> &channels);
    // The master slider moved: every channel takes its value, and single sends are
    // held back until the frame has been built.
    void TrackBar1Tracking(int value);
    // A master-slider frame is due: a timer is set for it.
    bool isArmed() const { return TimerMessage.isActive(); }
    // The emergency stop: the frame due goes nowhere.
    void dropFrame();

signals:
    void sendRequested(const QString &text);
    // A channel the user moved, with its value now.
    void moveRequested(int channel, int pulse);
    // Channels that took new values together, with their values now.
    void poseRequested(const QList<std::pair<int, int>> &pulses);

private:
    void TimerMessageTimer();

    DonotSend &donotsend;
    // Held from the master slider's first movement until its frame has gone out.
    std::optional<DonotSend::Scope> m_frameHold;
    Channels m_channels;
    std::function<QString()> m_timeText;
    QTimer TimerMessage;
};
