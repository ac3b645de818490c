/*
 * Sets the time a row needs on a serial wire against the wait that playback keeps after it, and
 * words the row numbers for a message. slowRows() puts each row through tooSlow(), which compares
 * wireMicros() with ownMillis(). A rate of 0 or less sets no limit.
 */
#include "linkbudget.h"

#include "editor/hostplayback.h"
#include "link/textcodec.h"

#include <limits>

qint64 LinkBudget::wireMicros(const QString &line, qint32 baud)
{
    if (baud <= 0)
        return 0;
    const qint64 bytes = TextCodec::encodeSerial(line).size() + 2; // CR LF
    // Multiplied before dividing, to lose less than a microsecond: 28 encoded bytes plus 2 at 9600
    // baud give 31250.
    return bytes * 10 * 1'000'000 / baud;
}

std::optional<qint64> LinkBudget::ownMillis(const QString &line)
{
    // A row without a time of its own keeps the wait before it: it is judged with the
    // row that set that wait, not on its own.
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    // kNone comes back unchanged only if the line sets no wait.
    const HostPlayback::Timing timing = HostPlayback::timingOf(line, kNone);
    if (timing.wait == kNone)
        return std::nullopt;
    return timing.wait;
}

bool LinkBudget::tooSlow(const QString &line, qint32 baud)
{
    if (baud <= 0)
        return false;
    const std::optional<qint64> own = ownMillis(line);
    // Compared in microseconds: 31250 on the wire exceeds the 25000 of a short row with time 20.
    return own && wireMicros(line, baud) > *own * 1000;
}

QList<int> LinkBudget::slowRows(const QStringList &lines, qint32 baud)
{
    QList<int> rows;
    if (baud <= 0)
        return rows;
    for (int i = 0; i < lines.size(); ++i) {
        if (tooSlow(lines.at(i), baud))
            rows << i;
    }
    return rows;
}

QString LinkBudget::rowNames(const QList<int> &rows, const QString &andWord, const QString &moreWord, int shown)
{
    QStringList names;
    for (int i = 0; i < rows.size() && i < shown; ++i)
        names << QString::number(rows.at(i) + 1);
    if (names.isEmpty())
        return {};
    // moreWord holds a "%1" for the count left out: 20 rows with 3 shown put 17 there.
    if (rows.size() > shown)
        return names.join(QStringLiteral(", ")) + u' ' + andWord + u' ' + moreWord.arg(rows.size() - shown);
    if (names.size() == 1)
        return names.constFirst();
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + u' ' + andWord + u' ' + last;
}
