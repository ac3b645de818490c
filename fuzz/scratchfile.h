#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

// Puts a fuzz input into a file for the code that only reads files. A failure here is
// the machine's, not the target's: stop loudly rather than fuzz nothing.
inline void writeScratchFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
}

// The one folder of a target's scratch files, made on first use and kept for the run.
inline QTemporaryDir &scratchDir()
{
    static auto *dir = new QTemporaryDir;
    return *dir;
}
