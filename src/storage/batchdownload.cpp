/*
 * Sends a list of files to the board one after the other, at the pace of the board's answers. The
 * next-file timer reads a file and sends its header; each blockRequested() then adds to a debt of
 * blocks that the block timer pays off one per shot, and fileStored() starts the next pause or
 * finishes the batch. One watchdog bounds the waits for the board. When a file is given up,
 * m_ending and later m_lateRow tell fileStored() that a confirmation belongs to that file.
 */
#include "batchdownload.h"

#include "link/protocol.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

BatchDownload::BatchDownload(Link link, QObject *parent)
    : QObject(parent)
    , m_link(std::move(link))
{
    connect(&m_answerWatch, &ReplyWatchdog::expired, this, &BatchDownload::answerWaitExpired);
    // Precise: the block delay is the transfer's only pacing, and a coarse 10 ms timer
    // may fire up to 5 % late on every block.
    TimerDownFile.setSingleShot(true);
    TimerDownFile.setTimerType(Qt::PreciseTimer);
    TimerDownFile.setInterval(kBlockDelay);
    connect(&TimerDownFile, &QTimer::timeout, this, &BatchDownload::TimerDownFileTimer);

    TimerDownNextFile.setSingleShot(true);
    TimerDownNextFile.setTimerType(Qt::PreciseTimer);
    TimerDownNextFile.setInterval(kNextFileDelay);
    connect(&TimerDownNextFile, &QTimer::timeout, this, &BatchDownload::TimerDownNextFileTimer);
}

void BatchDownload::setFiles(const QStringList &paths)
{
    m_files = paths;
}

bool BatchDownload::start()
{
    stop();
    if (m_files.isEmpty())
        return false;
    m_startTime.start();
    UpFileIndex = 0;
    // stop() leaves this row set for a late confirmation, so a new batch has to drop it; otherwise
    // its first confirmation would be credited to the old file.
    m_lateRow = -1;
    setBusy(true);
    emit started();
    TimerDownNextFile.start();
    return true;
}

void BatchDownload::stop()
{
    m_answerWatch.disarm();
    TimerDownFile.stop();
    TimerDownNextFile.stop();
    UpFileRunning = false;
    m_ending = false;
    m_blocksOwed = 0;
    UpFileData.clear();
    setBusy(false);
}

void BatchDownload::giveUp()
{
    endFile(false);
}

void BatchDownload::endFile(bool boardSilent)
{
    // A repeated call while the end is pending returns here, so it neither sends the stop text
    // twice nor restarts the end wait.
    if (!m_busy || m_ending)
        return;
    if (!UpFileRunning) {
        stop(); // no header is out: the board takes nothing as data
        return;
    }
    TimerDownFile.stop();
    TimerDownNextFile.stop();
    m_blocksOwed = 0;
    // From here on an "A" is ignored, so no block can follow the stop text.
    UpFileRunning = false;
    m_ending = true;
    m_endedForSilence = boardSilent;
    // Blocks go out only on "A", so these bytes start where a block would: the board
    // takes them as the end of the file.
    if (m_link.sendText)
        m_link.sendText(Protocol::downloadStop());
    m_answerWatch.arm(m_endWait);
}

void BatchDownload::answerWaitExpired(ReplyWatchdog::Cause cause)
{
    // UpFileIndex moves past a file as soon as its header is out, so the current row is one less.
    const int row = UpFileIndex - 1;
    if (m_ending) {
        const bool complete = m_bytesSent >= m_fileSize;
        stop();
        // A confirmation may still come while the link lasts.
        if (cause == ReplyWatchdog::Cause::Silence) {
            m_lateRow = row;
            m_lateComplete = complete;
        }
        emit failed(row, Failure::EndUnconfirmed, {});
        return;
    }
    if (!m_busy)
        return;
    // endFile() arms the watchdog again with the end wait; if the board stays silent, the second
    // expiry lands in the m_ending branch above.
    if (cause == ReplyWatchdog::Cause::Silence)
        endFile(true);
    else
        fail(row, Failure::NoAnswer, {}); // nothing can be sent any more
}

void BatchDownload::TimerDownNextFileTimer()
{
    TimerDownNextFile.stop();
    if (!m_busy)
        return;
    // start() and fileStored() check the list before arming the timer, so this is reached only if
    // setFiles() shortened the list meanwhile.
    if (UpFileIndex >= m_files.size()) {
        setBusy(false);
        return;
    }
    const int row = UpFileIndex;
    const QString path = m_files.at(row);
    const QString name = QFileInfo(path).fileName();
    if (!isSafeName(name)) {
        fail(row, Failure::UnsafeName, name);
        return;
    }
    if (m_link.carriesText && !m_link.carriesText(name)) {
        fail(row, Failure::NameNotCarried, name);
        return;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(row, Failure::CannotOpen, file.errorString());
        return;
    }
    // The size announced is the size of what was read, so the header and the blocks
    // agree even if the file changes on disk meanwhile.
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(row, Failure::CannotRead, file.errorString());
        return;
    }
    // The hook may change the length, so it has to run before the size is announced and the blocks
    // are cut.
    if (m_link.stored)
        data = m_link.stored(name, data);
    emit fileStarted(row, data.size());

    UpFileData = splitBlocks(data);
    UpBlockTotal = int(data.size() / kBlockSize);
    UpFileRunning = true;
    UpBlockIndex = 0;
    m_blocksOwed = 0;
    m_fileSize = data.size();
    m_bytesSent = 0;
    if (m_link.sendText)
        m_link.sendText(header(name, data.size()));
    UpFileIndex = row + 1;
    m_answerWatch.arm(m_answerWait);
}

void BatchDownload::blockRequested()
{
    if (!UpFileRunning)
        return;
    // Requests are counted, not just flagged, so a second "A" that arrives while the timer is
    // running still gets its block.
    ++m_blocksOwed;
    if (!TimerDownFile.isActive())
        TimerDownFile.start();
}

void BatchDownload::TimerDownFileTimer()
{
    TimerDownFile.stop();
    if (!UpFileRunning || m_blocksOwed <= 0)
        return;
    --m_blocksOwed;
    if (UpBlockIndex < UpFileData.size()) {
        const QByteArray &block = UpFileData.at(UpBlockIndex);
        // For 2048 bytes the third block is empty: it uses up its "A" but sends nothing. Only
        // bytes the link accepted are counted, because m_bytesSent later decides whether a file
        // given up was stored whole.
        if (!block.isEmpty() && m_link.sendBytes && m_link.sendBytes(block))
            m_bytesSent += block.size();
        // UpBlockTotal counts full blocks only, and the remainder adds one: 2500 bytes give 2 + 1
        // blocks and report 33, 66 and 100.
        emit progress((UpBlockIndex + 1) * 100 / (UpBlockTotal + 1));
        ++UpBlockIndex;
    }
    m_answerWatch.arm(m_answerWait); // for the next "A" or the confirmation
    if (m_blocksOwed > 0)
        TimerDownFile.start();
}

void BatchDownload::fileStored()
{
    if (m_ending || m_lateRow >= 0) {
        givenUpConfirmed();
        return;
    }
    if (!UpFileRunning)
        return;
    TimerDownFile.stop();
    m_answerWatch.disarm();
    m_blocksOwed = 0;
    UpFileRunning = false;
    UpFileData.clear();
    emit progress(100);
    emit fileConfirmed(UpFileIndex - 1);
    if (UpFileIndex < m_files.size()) {
        TimerDownNextFile.start();
        return;
    }
    setBusy(false);
    emit finished(m_startTime.elapsed());
}

void BatchDownload::givenUpConfirmed()
{
    // Has to be read before stop() below clears m_ending. False there means the end wait had
    // already run out and the row was kept in m_lateRow, which the exchange empties so that it
    // counts once.
    const bool late = !m_ending;
    const int row = late ? std::exchange(m_lateRow, -1) : UpFileIndex - 1;
    const bool complete = late ? m_lateComplete : m_bytesSent >= m_fileSize;
    stop(); // a batch given up goes no further
    if (!complete) {
        emit failed(row, Failure::StoredIncomplete, {});
        return;
    }
    // Every byte had gone out: the board was only slow to confirm.
    emit progress(100);
    emit fileConfirmed(row);
    // Confirmed within the end wait, the last file completes the batch. An earlier row, or any
    // confirmation after the wait, reports storedLate() instead, as the batch had already ended
    // there.
    if (!late && row + 1 >= m_files.size())
        emit finished(m_startTime.elapsed());
    else
        emit storedLate(row);
}

void BatchDownload::fail(int row, Failure failure, const QString &detail)
{
    stop();
    emit failed(row, failure, detail);
}

void BatchDownload::setBusy(bool busy)
{
    // Signals only a real change, so the stop() at the head of start() is silent on an idle batch.
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

QList<QByteArray> BatchDownload::splitBlocks(const QByteArray &data)
{
    QList<QByteArray> blocks;
    blocks.reserve(data.size() / kBlockSize + 1);
    qsizetype at = 0;
    for (; at + kBlockSize <= data.size(); at += kBlockSize)
        blocks.append(data.sliced(at, kBlockSize));
    // With a size of 1024, at has reached the end and this appends an empty block; an empty file
    // gives just that one.
    blocks.append(data.sliced(at));
    return blocks;
}

QString BatchDownload::header(const QString &fileName, qsizetype size)
{
    return Protocol::batchFileHeader(fileName, size);
}

bool BatchDownload::isSafeName(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    for (const QChar c : fileName) {
        // The two Unicode separators are not in the control category, so they are tested by name.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

QString BatchDownload::elapsedLogLine(qint64 elapsedMs)
{
    return QStringLiteral("下载时间：") + QString::number(double(elapsedMs) / 1000.0, 'f', 3) + QStringLiteral("秒");
}
