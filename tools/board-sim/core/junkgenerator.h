#pragma once

#include <QByteArray>
#include <QtGlobal>

// Reproducible junk for fault injection: the same seed yields the same bytes on every run
// and every Qt version (own generator, no QRandomGenerator).
//
// No junk byte is CR or LF, so junk never completes a line by itself. Junk always ends with
// a plain ASCII byte: a dangling GBK lead byte would otherwise swallow the first byte of the
// next real reply when the host decodes, which is a fault of the junk and not of the host.
class JunkGenerator
{
public:
    explicit JunkGenerator(quint64 seed);

    // A short burst: NUL bytes and bytes 0x80-0xFF, then a partial line without line end.
    // Its printable part avoids upper-case letters, '#' and '+' so that it cannot form a
    // reply marker (such as the lone "A" that asks for the next download piece).
    QByteArray garbageBurst();

    // count bytes of any value but CR and LF; lastPiece marks the end of a flood.
    QByteArray floodBytes(qsizetype count, bool lastPiece);

private:
    quint64 next();
    int below(int bound);
    char printable();

    quint64 m_state;
};
