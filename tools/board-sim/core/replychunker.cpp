/*
 * Slices the reply from the front in equal steps, the last piece taking what remains: 10 bytes at
 * 4 give 4, 4 and 2.
 */
#include "replychunker.h"

QByteArrayList ReplyChunker::split(const QByteArray &bytes, int maxPiece)
{
    if (bytes.isEmpty())
        return {};
    if (maxPiece <= 0 || bytes.size() <= maxPiece)
        return {bytes};
    QByteArrayList pieces;
    pieces.reserve((bytes.size() + maxPiece - 1) / maxPiece);
    for (qsizetype pos = 0; pos < bytes.size(); pos += maxPiece)
        pieces << bytes.sliced(pos, qMin<qsizetype>(maxPiece, bytes.size() - pos));
    return pieces;
}
