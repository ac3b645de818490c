#pragma once

#include "editor/fileerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// A file's text turned into the bytes that are written, piece by piece, checked so that
// every row comes back exactly as it went in: files are GBK, lines end in CR LF, and a
// row is never stored with "?" in place of what the user typed.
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

    // rows are the lines the file stores, in list order, so that a fault names the
    // list's row; they must outlive this object.
    SavedText(Form form, const QStringList &rows);

    // A row that cannot be stored at all, found before anything is encoded.
    std::optional<FileError> uncarriedRow() const;

    void reserve(qsizetype bytes) { m_bytes.reserve(bytes); }
    // Appends text with every LF written as CR LF. Pieces must not split a surrogate
    // pair.
    void append(QStringView text);
    // The bytes, or the first row that would not read back as it is.
    Result finish();

private:
    Form m_form;
    const QStringList &m_rows;
    QByteArray m_bytes;
    bool m_lost = false; // GBK could not hold some character
    bool m_nonAscii = false;
};
