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
    connect(&m_answerWatch, &ReplyWatchdog::expired, this, [this] {
        if (m_busy)
            fail(UpFileIndex - 1, Failure::NoAnswer, {});
    });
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
    m_busy = true;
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
    m_busy = false;
    m_blocksOwed = 0;
    UpFileData.clear();
}

void BatchDownload::abandon()
{
    if (m_busy)
        fail(std::max(0, UpFileIndex - 1), Failure::NoAnswer, {});
}

void BatchDownload::TimerDownNextFileTimer()
{
    TimerDownNextFile.stop();
    if (!m_busy)
        return;
    if (UpFileIndex >= m_files.size()) {
        m_busy = false;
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
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        fail(row, Failure::CannotRead, file.errorString());
        return;
    }
    emit fileStarted(row, data.size());

    UpFileData = splitBlocks(data);
    UpBlockTotal = int(data.size() / kBlockSize);
    UpFileRunning = true;
    UpBlockIndex = 0;
    m_blocksOwed = 0;
    if (m_link.sendText)
        m_link.sendText(header(name, data.size()));
    UpFileIndex = row + 1;
    m_answerWatch.arm(m_answerWait);
}

void BatchDownload::blockRequested()
{
    if (!UpFileRunning)
        return;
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
        if (!block.isEmpty() && m_link.sendBytes)
            m_link.sendBytes(block);
        emit progress((UpBlockIndex + 1) * 100 / (UpBlockTotal + 1));
        ++UpBlockIndex;
    }
    m_answerWatch.arm(m_answerWait); // for the next "A" or the confirmation
    if (m_blocksOwed > 0)
        TimerDownFile.start();
}

void BatchDownload::fileStored()
{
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
    m_busy = false;
    emit finished(m_startTime.elapsed());
}

void BatchDownload::fail(int row, Failure failure, const QString &detail)
{
    stop();
    emit failed(row, failure, detail);
}

QList<QByteArray> BatchDownload::splitBlocks(const QByteArray &data)
{
    QList<QByteArray> blocks;
    blocks.reserve(data.size() / kBlockSize + 1);
    qsizetype at = 0;
    for (; at + kBlockSize <= data.size(); at += kBlockSize)
        blocks.append(data.sliced(at, kBlockSize));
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
