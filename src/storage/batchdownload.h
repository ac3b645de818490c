#pragma once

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
    };

    enum class Failure
    {
        CannotOpen,    // detail: the system's words
        CannotRead,    // detail: the system's words
        UnsafeName,    // the name holds a control character
        NameNotCarried, // the open link would change the name's characters
        NoAnswer        // the board stopped asking for blocks or never confirmed, or the link closed
    };
    Q_ENUM(Failure)

    explicit BatchDownload(Link link, QObject *parent = nullptr);

    // The files of the batch, in sending order; replaces the earlier list.
    void setFiles(const QStringList &paths);
    const QStringList &files() const { return m_files; }

    // Starts with the first file, whose header goes out 200 ms later. False when there
    // is no file. A batch that runs is ended first.
    bool start();
    // Ends the batch where it is: no further header or block goes out.
    void stop();
    // The user gave up (a signal, a closing front end): the batch ends the way a board
    // that stopped answering ends it, so the board is not left taking a file.
    void abandon();
    // The pause before each header; kNextFileDelay unless a harness hands in its own.
    void setNextFileDelay(std::chrono::milliseconds delay) { TimerDownNextFile.setInterval(delay); }
    // How long the board may take to ask for a block or to confirm a file.
    void setAnswerWait(std::chrono::milliseconds wait) { m_answerWait = wait; }
    // For the link to feed (BoardLink::watch).
    ReplyWatchdog &answerWatch() { return m_answerWatch; }
    // Between start() and the last confirmation, a failure or stop().
    bool busy() const { return m_busy; }
    // A file has been announced and its blocks are being asked for.
    bool isRunning() const { return UpFileRunning; }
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
    void fileStarted(int row, qint64 size);
    void progress(int percent);
    void fileConfirmed(int row);
    // Every file has been confirmed.
    void finished(qint64 elapsedMs);
    // The batch stopped at this row without sending it.
    void failed(int row, BatchDownload::Failure failure, const QString &detail);

private:
    void TimerDownNextFileTimer();
    void TimerDownFileTimer();
    void fail(int row, Failure failure, const QString &detail);

    Link m_link;
    QStringList m_files;
    QList<QByteArray> UpFileData;
    bool UpFileRunning = false;
    int UpFileIndex = 0;
    int UpBlockIndex = 0;
    int UpBlockTotal = 0;
    int m_blocksOwed = 0; // "A"s not yet answered: exactly one block goes out per "A"
    bool m_busy = false;
    QElapsedTimer m_startTime;
    QTimer TimerDownFile;
    QTimer TimerDownNextFile;
    // The design lets a batch wait for ever on a silent board, with the dialog's Close
    // button disabled; this bounds every wait for the board.
    ReplyWatchdog m_answerWatch;
    std::chrono::milliseconds m_answerWait{5000};
};
