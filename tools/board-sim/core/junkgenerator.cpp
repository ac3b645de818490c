/*
 * Draws junk bytes from one seeded state that every helper advances. The number and order of draws
 * therefore decide all later bytes, and changing either alters the output for a given seed.
 */
#include "junkgenerator.h"

#include <algorithm>

namespace {
const char kPrintable[] = "abcdefghijklmnopqrstuvwxyz0123456789 .,:;-_";
}

JunkGenerator::JunkGenerator(quint64 seed)
    : m_state(seed)
{
}

// splitmix64: small, fast and fully determined by the seed.
quint64 JunkGenerator::next()
{
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int JunkGenerator::below(int bound)
{
    // The bound must be above zero; the result runs from 0 to bound - 1.
    return static_cast<int>(next() % static_cast<quint64>(bound));
}

char JunkGenerator::printable()
{
    // The - 1 leaves out the literal's closing NUL.
    return kPrintable[below(static_cast<int>(sizeof(kPrintable) - 1))];
}

QByteArray JunkGenerator::garbageBurst()
{
    QByteArray binary;
    // One or two NULs, two to five high bytes and three to eight printable ones make a burst of 6
    // to 15 bytes.
    const int nuls = 1 + below(2);
    const int highs = 2 + below(4);
    for (int i = 0; i < nuls; ++i)
        binary.append('\0');
    for (int i = 0; i < highs; ++i)
        binary.append(static_cast<char>(0x80 + below(0x80)));
    // Mix NULs and high bytes (Fisher-Yates with our own generator, for reproducibility).
    for (qsizetype i = binary.size() - 1; i > 0; --i)
        std::swap(binary[i], binary[below(static_cast<int>(i + 1))]);

    QByteArray partialLine;
    const int length = 3 + below(6);
    for (int i = 0; i < length; ++i)
        partialLine.append(printable());
    return binary + partialLine;
}

QByteArray JunkGenerator::floodBytes(qsizetype count, bool lastPiece)
{
    QByteArray bytes;
    bytes.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        char c = static_cast<char>(next() & 0xFF);
        if (c == '\r' || c == '\n')
            c = printable();
        bytes.append(c);
    }
    // Earlier pieces may end in a high byte, since more junk follows them.
    if (lastPiece && !bytes.isEmpty())
        bytes.back() = printable();
    return bytes;
}
