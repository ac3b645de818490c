#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <optional>

// Checks a file on disk against the size and SHA-256 an update list names. It reads
// one slice per turn of the event loop, so a large file never holds the window up.
class FileVerifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileVerifier)

public:
    enum class Result
    {
        Match,
        Unreadable,
        SizeDiffers,
        HashDiffers,
    };
    Q_ENUM(Result)

    static constexpr qint64 kSliceBytes = 256 * 1024;

    explicit FileVerifier(QObject *parent = nullptr);

    // Starts checking path; finished follows, never from inside this call.
    void start(const QString &path, qint64 size, const QByteArray &sha256);
    void cancel();
    bool running() const { return m_step.isActive(); }

signals:
    void finished(FileVerifier::Result result);

private:
    void readSlice();
    void finish(Result result);

    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QByteArray m_expected;
    qint64 m_size = 0;
    qint64 m_read = 0;
    QTimer m_step;
    std::optional<Result> m_early; // known before the first slice
};
