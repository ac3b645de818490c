#pragma once

#include "editor/fileerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The action file (".kvx"): XML with the root NewDataSet holding ServoColor (the 32
// channel colours), a first Table1 with the panel state string ServoPosition and one
// Table1 per list row with ID and Cmd, the row's line in relative form. Written as GBK
// under the encoding name "GB2312", two blanks per level, CR LF after every line.
class ActionFile
{
public:
    struct Content
    {
        QStringList colorTexts;               // Servo1Color..Servo32Color; written, never read
        std::optional<QString> ServoPosition; // the first one in the file
        QStringList commands;                 // every Cmd, in document order
    };

    struct Parsed
    {
        Content content;
        // Tmain.NotActionFile (file name): not XML, or a root other than NewDataSet.
        std::optional<FileError> error;
        QString parserMessage; // Qt's words and the place, for a log
    };

    // Reads the file's bytes. A Table1 without Cmd adds no row; other elements of the
    // root, such as ServoColor, are skipped; the ID of a row is not used.
    static Parsed parse(const QByteArray &bytes, const QString &fileName = QString());

    // The file's bytes as text: a byte-order mark decides, else the encoding that the
    // declaration names (the program writes GBK as "GB2312"), else the text rule of
    // files without a name for their encoding.
    static QString decode(const QByteArray &bytes);

    // The bytes to store, rows with the IDs "01", "02", ..., or the row that would not
    // read back as it is.
    struct Built
    {
        QByteArray bytes;
        std::optional<FileError> error;
    };
    static Built build(const Content &content);
};
