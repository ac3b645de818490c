#pragma once

#include <QList>
#include <QString>

// One file stored on the board.
struct BoardFile
{
    QString name; // exactly as the board reported it
    qint64 size = 0;

    friend bool operator==(const BoardFile &, const BoardFile &) = default;
};

// The board's file list: {"FileList":[{"name":"1.txt","size":120},...]}, sent by the
// board on one line and kept in the settings between runs.
namespace BoardFileList {

enum class Status
{
    Ok,
    NotJson, // the text does not begin with a JSON object
    Invalid, // JSON, but no "FileList" array of name/size objects
};

struct Result
{
    Status status = Status::NotJson;
    QList<BoardFile> files;
};

// Reads the list from the start of data; what follows its line end is ignored.
Result parse(const QString &data);

// The stored form: the same object, compact, in the given order. Names are escaped
// as JSON strings, so any name the board reported reads back unchanged.
QString stored(const QList<BoardFile> &files);

} // namespace BoardFileList
