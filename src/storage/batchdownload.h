#pragma once

#include "link/replywaits.h"
#include "link/replywatchdog.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

// Copies command files into the board's storage, one after the other. The board pulls
// the data: after a file's header it asks for each 1024-byte block with "A" and
// confirms the stored file with "#Down+File". Knows no widget and no link: commands go
// out through the text path, blocks as raw bytes, both through the functions it is given.
//
// A board that stops asking in the middle of a file still takes what follows as its data:
// the file is given up with "#Stop" where the next block would start, so that the board
// ends it, and the batch stays busy (live sends held) until the board confirms or a
// short wait has passed.
class BatchDownload final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchDownload)

public:
    static constexpr qsizetype kBlockSize = 1024;
    static constexpr std::chrono::milliseconds kBlockDelay{10};     // from an "A" to its block
    static constexpr std::chrono::milliseconds kNextFileDelay{200}; // from Start or a confirmation to the next header

    struct Link
    {
        std::function<void(const QString &text)> sendText;      // commands
        std::function<bool(const QByteArray &bytes)> sendBytes; // file blocks, unchanged
        // Whether the open link carries this text unchanged; absent means it does.
        std::function<bool(const QString &text)> carriesText;
        // The file's data as the board is to store it (the motion gate); absent: as read.
        std::function<QByteArray(const QString &name, const QByteArray &data)> stored;
    };

    enum class Failure
    {
        CannotOpen,       // detail: the system's words
        CannotRead,       // detail: the system's words
        UnsafeName,       // the name holds a control character
        NameNotCarried,   // the open link would change the name's characters
        NoAnswer,         // the link closed while a file was sent
        StoredIncomplete, // given up; the board confirmed the end and holds part of the file
        EndUnconfirmed    // given up; the board did not confirm the end and may hold part of it
    };
    Q_ENUM(Failure)

    explicit BatchDownload(Link link, QObject *parent = nullptr);

    // The files of the batch, in sending order; replaces the earlier list.
    void setFiles(const QStringList &paths);
    const QStringList &files() const { return m_files; }

    // Starts with the first file, whose header goes out 200 ms later. False when there
    // is no file. A batch that runs is ended first.
    bool start();
    // Ends the batch where it is: no further header or block goes out, and the board is
    // left as it is.
    void stop();
    // Ends the batch the safe way: a file whose data the board is taking is given up with
    // "#Stop", and the batch stays busy until the board confirms or the end wait has
    // passed. Between files it ends at once. Used by the answer time-out, on close and
    // when the user gives up (a signal to the command-line tool).
    void giveUp();
    // The pause before each header; kNextFileDelay unless a harness hands in its own.
    void setNextFileDelay(std::chrono::milliseconds delay) { TimerDownNextFile.setInterval(delay); }
    // How long the board may take to ask for a block or to confirm a file.
    void setAnswerWait(std::chrono::milliseconds wait) { m_answerWait = wait; }
    // How long a file given up waits for the board's confirmation.
    void setEndWait(std::chrono::milliseconds wait) { m_endWait = wait; }
    // For the link to feed (BoardLink::watch).
    ReplyWatchdog &answerWatch() { return m_answerWatch; }
    // Between start() and the last confirmation, a failure or stop(), the end of a file
    // given up included: while busy, the board may take a live command as file data.
    bool busy() const { return m_busy; }
    // A file has been announced and its blocks are being asked for.
    bool isRunning() const { return UpFileRunning; }
    // A file given up waits for the board to confirm its end.
    bool isEnding() const { return m_ending; }
    // The file given up last was given up because the board fell silent, not by giveUp().
    bool endedForSilence() const { return m_endedForSilence; }
    // A "#Down+File" would be for this batch: a file is sent or ended, or one given up
    // went unconfirmed (until the next start).
    bool awaitsConfirmation() const { return UpFileRunning || m_ending || m_lateRow >= 0; }
    // A header or a block is due: a timer is set for it.
    bool isArmed() const { return TimerDownFile.isActive() || TimerDownNextFile.isActive(); }
    // The row of the next file to start; after a file has started, its row + 1.
    int fileIndex() const { return UpFileIndex; }

    // From the receive dispatcher: the board asked for the next block ("A").
    void blockRequested();
    // From the receive dispatcher: the board confirmed the current file ("#Down+File").
    void fileStored();

    // The blocks of a file's data: 1024 bytes each, ending with the remainder, which is
    // empty when the size is a whole multiple of 1024.
    static QList<QByteArray> splitBlocks(const QByteArray &data);
    // "#Down-" name "-" size CR LF.
    static QString header(const QString &fileName, qsizetype size);
    // False for a name whose control characters would end or garble the header line
    // (a CR LF in it would let the rest run as a command of its own).
    static bool isSafeName(const QString &fileName);
    // The debug-log line of a finished batch.
    static QString elapsedLogLine(qint64 elapsedMs);

signals:
    void started();
    void busyChanged(bool busy);
    void fileStarted(int row, qint64 size);
    void progress(int percent);
    void fileConfirmed(int row);
    // Every file has been confirmed.
    void finished(qint64 elapsedMs);
    // The batch stopped at this row without sending it whole.
    void failed(int row, BatchDownload::Failure failure, const QString &detail);
    // A file given up was confirmed after all, with all its bytes sent: it is stored
    // whole (fileConfirmed() came just before), and the batch ended there.
    void storedLate(int row);

private:
    void TimerDownNextFileTimer();
    void TimerDownFileTimer();
    void fail(int row, Failure failure, const QString &detail);
    void answerWaitExpired(ReplyWatchdog::Cause cause);
    void endFile(bool boardSilent);
    // The board confirmed a file given up: stored whole or in part.
    void givenUpConfirmed();
    void setBusy(bool busy);

    Link m_link;
    QStringList m_files;
    QList<QByteArray> UpFileData;
    bool UpFileRunning = false;
    int UpFileIndex = 0;
    int UpBlockIndex = 0;
    int UpBlockTotal = 0;
    int m_blocksOwed = 0; // "A"s not yet answered: exactly one block goes out per "A"
    qint64 m_fileSize = 0;
    qint64 m_bytesSent = 0;
    bool m_busy = false;
    bool m_ending = false;
    bool m_endedForSilence = false;
    int m_lateRow = -1;          // a file given up whose end the board did not confirm
    bool m_lateComplete = false; // all its bytes had gone out
    QElapsedTimer m_startTime;
    QTimer TimerDownFile;
    QTimer TimerDownNextFile;
    // The design lets a batch wait for ever on a silent board, with the dialog's Close
    // button disabled; this bounds every wait for the board.
    ReplyWatchdog m_answerWatch;
    std::chrono::milliseconds m_answerWait{ReplyWaits{}.batchBlock};
    std::chrono::milliseconds m_endWait{ReplyWaits{}.transferEnd};
};
