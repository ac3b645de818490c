#pragma once

#include "editor/fileerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A file's text as the bytes that are written, checked so that every row comes back
// exactly as it went in: files are GBK, and a row is never stored with "?" in place of
// what the user typed.
class SavedText
{
public:
    enum class Form
    {
        ActionFile,  // XML: only the characters XML 1.0 allows; the declaration names GB2312
        CommandFile, // plain lines: read back by the byte-order-mark / UTF-8 / GBK rule
    };

    struct Result
    {
        QByteArray bytes;
        // Tmain.LineNotSavable (row number, characters): a line break, a character the
        // form cannot carry or one GBK has no code for. Tmain.LineNotRereadable (row
        // number): a command file whose GBK bytes would read back as other text.
        std::optional<FileError> error;
    };

    // text is the whole file; rows are the lines it stores, in list order, so that a
    // fault names the list's row.
    static Result encode(const QString &text, const QStringList &rows, Form form);
};
