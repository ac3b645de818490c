#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a serial link's rate allows: a row takes time on the wire (ten bits a byte,
// start and stop bit included, its line end too) and gives the servos its own time
// (the wait host playback keeps after it). A row that needs more on the wire than it
// gives makes the board fall behind, and the motion slows and bunches there. TCP does
// not limit (rate 0).
class LinkBudget
{
public:
    // Microseconds the row and its line end need on a serial link at this rate; 0 for TCP.
    static qint64 wireMicros(const QString &line, qint32 baud);
    // The milliseconds the row gives the servos before the next row: the wait host
    // playback keeps after it. None for a row without a time of its own.
    static std::optional<qint64> ownMillis(const QString &line);
    // Whether the row needs more time on the wire than it gives the servos.
    static bool tooSlow(const QString &line, qint32 baud);
    // The rows (from 0) that need more time on the wire than they give.
    static QList<int> slowRows(const QStringList &lines, qint32 baud);
    // "12, 13 and 40": the first rows (numbered from 1 as the list shows them), joined
    // with the language's "and"; with more rows than shown, "12, 13, 40 and 17 more".
    static QString rowNames(const QList<int> &rows, const QString &andWord, const QString &moreWord, int shown = 3);
};
