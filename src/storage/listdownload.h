#pragma once

#include "link/receivestate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Sends the command list into the board's storage: "#Down", then one row for each
// "A" the board sends, "#Stop" after the last row, and the board's "Down+OK+"
// confirmation. Every end of the transfer (confirmation or time-out) gives the list
// and the Download button back and restores the receive pace.
class ListDownload final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListDownload)

public:
    enum class Phase
    {
        Idle,
        Announced,  // "#Down" sent, no "A" yet
        Streaming,  // rows go out, one per "A"
        Ending,     // the last row went out; "#Stop" follows
        Confirming, // "#Stop" sent; waiting for "Down+OK+"
    };

    // The rows are read from the list as they are sent.
    ListDownload(ReceiveState &state, std::function<int()> rowCount, std::function<QString(int)> row,
                 QObject *parent = nullptr);

    // Starts a transfer; the caller has checked the link and that the list has rows.
    void start();
    // The board asked for the next row (its "A").
    void nextRow();
    // The board confirmed with the number of stored rows.
    void stored(const QString &number);

    // The row and confirmation time-out; kRowTimeoutMs unless a harness hands in its own.
    void setRowTimeout(int ms) { m_rowTimeoutMs = ms; }
    // The link closed: a transfer that runs ends as on its time-out, at once.
    void linkLost();
    // The user gave up (a signal, a closing front end): the transfer ends now the way
    // its time-out ends it, so the board is not left in download mode.
    void abandon();

    Phase phase() const { return m_phase; }
    bool busy() const { return m_busy; }
    // Seconds since the last start (shared with the erase timing).
    double elapsedSeconds() const { return double(m_started.elapsed()) / 1000.0; }

    // Row time-out, also used for a missing confirmation.
    static constexpr int kRowTimeoutMs = 5000;
    static constexpr int kWaitToastMs = 250;
    static constexpr int kEndDelayMs = 400;
    static constexpr int kStopPauseMs = 200;
    static constexpr int kAfterStoredMs = 300;

signals:
    void send(const QString &text);
    // True from the start until the transfer has ended, whichever way.
    void busyChanged(bool busy);
    // The receive timer's pace: 1 ms while rows stream, 80 ms otherwise.
    void fastPaceChanged(bool fast);
    void progress(int percent);
    // The progress bar alone goes back to 0; the percent text stays.
    void progressReset();
    void rowSending(int row);
    void waiting();
    void succeeded(const QString &number, double seconds);
    void timedOut();
    // 300 ms after the confirmation: refresh the board's file list.
    void fileListWanted();

private:
    void downchaoshiTimer();
    void downtimeingTimer();
    void TimerdownendTimer();
    void sendStop();
    void finishStored();
    void setBusy(bool busy);
    void setFastPace(bool fast);
    void stopTimers();

    ReceiveState &m_state;
    std::function<int()> m_rowCount;
    std::function<QString(int)> m_row;
    Phase m_phase = Phase::Idle;
    bool m_busy = false;
    bool m_fast = false;
    int m_lastPercent = -1;
    int m_rowTimeoutMs = kRowTimeoutMs;
    QElapsedTimer m_started;
    QElapsedTimer m_rowSent; // the last row went out

    QTimer downchaoshi;  // 5 s without a request for the next row, or without the confirmation
    QTimer downtimeing;  // keeps the wait toast up
    QTimer Timerdownend; // 400 ms after the last row
    QTimer m_stopPause;  // then 200 ms more before "#Stop"
    QTimer m_afterStored;
};
