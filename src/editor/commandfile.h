#pragma once

#include "editor/fileerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The command file (".txt"): one list line per text line, each ended by CR LF, in GBK.
// Users write such files by hand, so reading accepts any line end and any encoding that
// the byte-order-mark / UTF-8 / GBK rule recognises.
class CommandFile
{
public:
    // The file's lines: split at CR LF, LF or CR; a final line end adds no empty line.
    static QStringList parse(const QByteArray &bytes);
    static QStringList lines(const QString &text);

    // The bytes to store, or the row that would not read back as it is.
    struct Built
    {
        QByteArray bytes;
        std::optional<FileError> error;
    };
    static Built build(const QStringList &lines);

    // A hand-written line as the ".txt" imports take it: every blank (U+0020) removed.
    static QString withoutBlanks(const QString &line);

    // "Open the .txt (relative) file": every pulse signed so the line stays relative,
    // "P1500" becoming "P+1500", "P+20" and "P-20" staying as they are; lines holding
    // "MP3" are kept.
    static QString signedPulses(const QString &line);
};
