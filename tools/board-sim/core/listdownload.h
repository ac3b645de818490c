#pragma once

#include <QByteArray>

class BoardSession;

// "#Down": the host's command list, one row per "A". The board asks for the first row at
// once and for another after every row, until "#Stop" arrives; the host ignores the "A" that
// follows its last row. Every line in between is a row, even one that looks like a command.
// On "#Stop" the rows become the file "<n>.txt" (n the smallest free number from 1), each row
// with CR LF, and the board answers "Down+OK+" and the row count with at least four digits.
// A host that gives the download up before its last row sends "#Stop" too: the rows so far
// are stored and confirmed the same way. A link that closes before "#Stop" stores nothing.
class ListDownload
{
public:
    static void handle(const QByteArray &line, BoardSession &session);
    static QByteArray doneReply(int rows);
};
