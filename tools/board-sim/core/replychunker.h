#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Cuts outgoing bytes into the pieces that leave the board one by one, as a slow or
// fragmenting link would deliver them.
class ReplyChunker
{
public:
    // Pieces of at most maxPiece bytes, in order; maxPiece <= 0 keeps the bytes whole.
    static QByteArrayList split(const QByteArray &bytes, int maxPiece);
};
