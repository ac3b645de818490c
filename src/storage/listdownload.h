#pragma once

#include "link/receivestate.h"
#include "link/replywaits.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

// Sends the command list into the board's storage: "#Down", then one row for each
// "A" the board sends, "#Stop" after the last row, and the board's "Down+OK+"
// confirmation. Every end of the transfer (confirmation or time-out) gives the list
// and the Download button back and restores the receive pace.
//
// A board that stops asking for rows is still taking lines as rows: the transfer is
// given up with "#Stop", so that the board ends its file, and live sends stay held
// until it confirms or a short wait has passed.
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
        GivingUp,   // given up before the last row: "#Stop" sent, the board's confirmation awaited
    };
    Q_ENUM(Phase)

    // Where the rows can be answered on the link's own thread: start() hands them all
    // over (line ends included) before "#Down", and the link reports back through
    // rowsPumped(); stop() ends it before any "#Stop" goes out.
    struct RowPump
    {
        std::function<void(const QStringList &rows)> start;
        std::function<void()> stop;
    };

    // The rows are read from the list as they are sent, or all at the start with a pump.
    ListDownload(ReceiveState &state, std::function<int()> rowCount, std::function<QString(int)> row,
                 QObject *parent = nullptr);

    // Starts a transfer; the caller has checked the link and that the list has rows.
    // The names of the board's files as listed now tell later which file a transfer
    // given up left behind.
    void start(const QStringList &boardFiles = {});
    // With a pump the rows no longer wait for this side's turn: the list is read-only
    // while a transfer runs, so the rows handed over at the start are the list's.
    void setRowPump(RowPump pump) { m_pump = std::move(pump); }
    // The board asked for the next row (its "A"); the pump answers it where there is one.
    void nextRow();
    // The pump has sent this many of the transfer's total rows.
    void rowsPumped(int sent);
    // The board confirmed with the number of stored rows.
    void stored(const QString &number);
    // Gives the transfer up the safe way: a board that may still take lines as rows is
    // told to end its file ("#Stop"), and live sends stay held until it confirms or the
    // end wait has passed. A transfer whose rows have all gone out ends as planned.
    // Used by the row time-out.
    void giveUp();
    // The emergency stop: a transfer the board still takes rows for is given up; one
    // whose rows have all gone out sends its "#Stop" now instead of after its pause.
    void endNow();
    // The transfer given up last was ended by endNow(), not because the board fell silent.
    bool endedByUser() const { return m_endedByUser; }
    // The board's file list, read after a transfer given up was confirmed: names the
    // file the board stored. Ignored at any other time.
    void fileListRead(const QStringList &boardFiles);
    // That list did not come.
    void fileListMissing();

    // The row and confirmation time-out; kRowTimeoutMs unless a harness hands in its own.
    void setRowTimeout(int ms) { m_rowTimeoutMs = ms; }
    // How long a transfer given up waits for the board's confirmation.
    void setEndWait(std::chrono::milliseconds wait) { m_endWait.setInterval(wait); }
    // The link closed: a transfer that runs ends as on its time-out, at once.
    void linkLost();
    // The user gave up (a signal, a closing front end): the transfer ends now the way
    // its time-out ends it, so the board is not left in download mode.
    void abandon();

    Phase phase() const { return m_phase; }
    bool busy() const { return m_busy; }
    // The board may take a live command as a row of the file.
    bool holdsLiveSends() const;
    // Seconds since the last start (shared with the erase timing).
    double elapsedSeconds() const { return double(m_started.elapsed()) / 1000.0; }

    // The one name listed after that was not listed before; empty when there is none
    // or more than one.
    static QString newFileName(const QStringList &before, const QStringList &after);

    // Row time-out, also used for a missing confirmation.
    static constexpr int kRowTimeoutMs = 5000;
    static constexpr int kWaitToastMs = 250;
    static constexpr int kEndDelayMs = 400;
    static constexpr int kStopPauseMs = 200;
    static constexpr int kAfterStoredMs = 300;

signals:
    // row: the list row the text carries, or -1 for a command of the transfer itself.
    void send(const QString &text, int row = -1);
    // True from the start until the transfer has ended, whichever way.
    void busyChanged(bool busy);
    // The receive timer's pace: 1 ms while rows stream, 80 ms otherwise.
    void fastPaceChanged(bool fast);
    void progress(int percent);
    // The progress bar alone goes back to 0; the percent text stays.
    void progressReset();
    void rowSending(int row);
    void waiting();
    // Also for a confirmation that comes after timedOut().
    void succeeded(const QString &number, double seconds);
    // No confirmation after "#Stop" (every row had gone out), or the link was lost.
    void timedOut();
    // A transfer given up: the board confirmed and holds a file of rows of the total;
    // fileName is empty when the file list did not tell it.
    void storedIncomplete(const QString &fileName, const QString &rows, int total);
    // A transfer given up without the board's confirmation: it may hold part of the list.
    void endUnconfirmed();
    // 300 ms after the confirmation: refresh the board's file list.
    void fileListWanted();

private:
    // What a confirmation that comes after the end of the transfer means.
    enum class Late
    {
        None,       // nothing: a stray one is taken as designed, as a success
        Success,    // the confirmation timed out after "#Stop" went out in order
        Incomplete, // a transfer given up was not confirmed in time
    };

    void downchaoshiTimer();
    void downtimeingTimer();
    void TimerdownendTimer();
    void sendStop();
    void endWaitPassed();
    void endTimedOut();
    void finishStored();
    void nameIncomplete(const QString &fileName);
    void setBusy(bool busy);
    void setFastPace(bool fast);
    void stopTimers();
    void stopPump();
    // A row has gone out: progress, the row shown, the time-out's stamp.
    void rowSent(int row, int total);
    // The progress at this row, told when its percent changed.
    void showPercent(int row, int total);
    // The last row has gone out: "#Stop" follows after the end delay.
    void lastRowSent();

    ReceiveState &m_state;
    RowPump m_pump;
    int m_pumpTotal = 0;      // the rows handed to the pump
    bool m_pumping = false;
    std::function<int()> m_rowCount;
    std::function<QString(int)> m_row;
    Phase m_phase = Phase::Idle;
    Late m_late = Late::None;
    bool m_busy = false;
    bool m_fast = false;
    int m_lastPercent = -1;
    int m_rowTimeoutMs = kRowTimeoutMs;
    QElapsedTimer m_started;
    QElapsedTimer m_rowSent; // the last row went out
    QStringList m_filesAtStart;
    int m_total = 0;          // rows of the list when the transfer was given up
    bool m_naming = false;    // a confirmed incomplete file waits for the file list
    bool m_endedByUser = false;
    QString m_incompleteRows; // the board's count for it

    QTimer downchaoshi;  // 5 s without a request for the next row, or without the confirmation
    QTimer downtimeing;  // keeps the wait toast up
    QTimer Timerdownend; // 400 ms after the last row
    QTimer m_stopPause;  // then 200 ms more before "#Stop"
    QTimer m_afterStored;
    QTimer m_endWait;    // a transfer given up waits this long for the confirmation
};
