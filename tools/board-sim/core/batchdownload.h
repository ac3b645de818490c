#pragma once

#include <QByteArray>

class BoardSession;

// "#Down-" name "-" size: one file of size raw bytes under its own name, pulled in blocks of
// 1024 bytes. The board sends "A" for the first block and after each complete block while
// bytes are missing; line ends in the data are data. With all bytes in, the file is stored
// (replacing one of the same name) and the board answers "#Down+File". An empty file is
// stored at once. A refused name or a malformed or oversized size gets no reply.
// A host that gives a file up sends "#Stop" CR LF where the next block would start (it sends
// blocks only on "A", so after its time-out the next bytes start at a block boundary): the
// board stores what it has and answers "#Down+File" as for a whole file. File data that holds
// "#Stop" CR LF at a block boundary ends the file the same way, as on the board.
class BatchDownload
{
public:
    static constexpr qsizetype kBlockSize = 1024;

    static void handle(const QByteArray &line, BoardSession &session);
};
