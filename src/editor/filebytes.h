#pragma once

#include "editor/fileerror.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Whole files in and out. A save replaces the old file in one step, so a full disk, a
// crash or a kill during the write leaves the previous file whole.
class FileBytes
{
public:
    struct Read
    {
        QByteArray bytes;
        std::optional<FileError> error; // Tmain.FileReadFailed: path, platform's reason
    };

    static Read read(const QString &path);

    // Writes bytes to a temporary file beside path and renames it over path once
    // complete; nothing on success, else Tmain.FileSaveFailed: path, platform's reason.
    static std::optional<FileError> save(const QString &path, const QByteArray &bytes);
};
