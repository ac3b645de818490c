/*
 * Compares a file with an expected size and hash in small steps driven by a zero-interval,
 * single-shot timer. start opens the file and arms the timer; readSlice hashes one slice and
 * rearms it until the expected size is reached. finish then closes the file and reports. cancel
 * stops the timer, so no result follows it.
 */
#include "fileverifier.h"

#include <utility>

FileVerifier::FileVerifier(QObject *parent)
    : QObject(parent)
{
    m_step.setSingleShot(true);
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, &FileVerifier::readSlice);
}

void FileVerifier::start(const QString &path, qint64 size, const QByteArray &sha256)
{
    cancel();
    m_expected = sha256;
    m_size = size;
    m_read = 0;
    m_hash.reset();
    m_early.reset();
    m_file.setFileName(path);
    // Even these outcomes are reported from the event loop, like every other one.
    if (!m_file.open(QIODevice::ReadOnly))
        m_early = Result::Unreadable;
    else if (m_file.size() != m_size)
        m_early = Result::SizeDiffers;
    m_step.start();
}

void FileVerifier::cancel()
{
    m_step.stop();
    m_early.reset();
    if (m_file.isOpen())
        m_file.close();
}

void FileVerifier::readSlice()
{
    if (m_early)
        return finish(*std::exchange(m_early, std::nullopt));
    const QByteArray slice = m_file.read(kSliceBytes);
    if (slice.isEmpty() && m_file.error() != QFileDevice::NoError)
        return finish(Result::Unreadable);
    m_hash.addData(slice);
    m_read += slice.size();
    // The file may have grown since start compared sizes, so reading stops once it passes the
    // expected size.
    if (m_read > m_size)
        return finish(Result::SizeDiffers);
    if (!slice.isEmpty() && m_read < m_size)
        return m_step.start();
    // An empty slice without an error is the end of the file, reached too early if it shrank.
    if (m_read != m_size)
        return finish(Result::SizeDiffers);
    finish(m_hash.result() == m_expected ? Result::Match : Result::HashDiffers);
}

void FileVerifier::finish(Result result)
{
    if (m_file.isOpen())
        m_file.close();
    emit finished(result);
}
