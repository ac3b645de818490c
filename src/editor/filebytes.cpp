/*
 * Reads and writes whole files and turns each failure into a FileError with a message key, the
 * path and the platform's reason.
 */
#include "filebytes.h"

#include <QFile>
#include <QSaveFile>

namespace {

FileError failure(const char *key, const QString &path, const QString &reason)
{
    return FileError{QString::fromLatin1(key), {path, reason}};
}

} // namespace

FileBytes::Read FileBytes::read(const QString &path)
{
    Read result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = failure("Tmain.FileReadFailed", path, file.errorString());
        return result;
    }
    result.bytes = file.readAll();
    // readAll() returns what it got before an error, so the error is checked afterwards and a
    // partial result is emptied.
    if (file.error() != QFileDevice::NoError) {
        result.error = failure("Tmain.FileReadFailed", path, file.errorString());
        result.bytes.clear();
    }
    return result;
}

std::optional<FileError> FileBytes::save(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Never fall back to writing the old file in place: that is what loses it.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failure("Tmain.FileSaveFailed", path, file.errorString());
    // A short write counts as a failure. The reason is fetched first because cancelWriting() sets
    // an error text of its own.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure("Tmain.FileSaveFailed", path, reason);
    }
    // Buffered data is flushed here, so a full disk may show up only now.
    if (!file.commit())
        return failure("Tmain.FileSaveFailed", path, file.errorString());
    return std::nullopt;
}
