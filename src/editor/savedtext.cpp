#include "savedtext.h"

#include "editor/commandlines.h"
#include "link/textcodec.h"

#include <algorithm>

namespace {

// A row must not split into two, and XML 1.0 has no place for the other control
// characters nor for U+FFFE and U+FFFF. Lone surrogates fail the GBK test instead.
bool carried(QChar c, SavedText::Form form)
{
    const char16_t u = c.unicode();
    if (u == u'\r' || u == u'\n')
        return false;
    if (form == SavedText::Form::CommandFile)
        return true;
    return (u >= 0x20 || u == u'\t') && u != 0xFFFE && u != 0xFFFF;
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// One character for a message: itself when it can be seen, else its code point.
QString shown(char32_t cp)
{
    if (cp < 0x20 || cp == 0x7F || cp == 0xFFFE || cp == 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return QStringLiteral("U+%1").arg(uint(cp), 4, 16, QLatin1Char('0')).toUpper();
    return QString::fromUcs4(&cp, 1);
}

QString joined(const QList<char32_t> &cps)
{
    QString out;
    for (char32_t cp : cps) {
        if (!out.isEmpty())
            out += u' ';
        out += shown(cp);
    }
    return out;
}

FileError rowFault(const char *key, int row, const QString &characters)
{
    FileError error{QString::fromLatin1(key), {CommandLines::rowNumber(row)}, row};
    if (!characters.isNull())
        error.args.append(characters);
    return error;
}

std::optional<FileError> uncarriedRow(const QStringList &rows, SavedText::Form form)
{
    for (int row = 0; row < rows.size(); ++row) {
        const QString &line = rows[row];
        if (std::all_of(line.begin(), line.end(), [form](QChar c) { return carried(c, form); }))
            continue;
        QList<char32_t> lost;
        for (QChar c : line) {
            if (!carried(c, form) && !lost.contains(c.unicode()))
                lost.append(c.unicode());
        }
        return rowFault("Tmain.LineNotSavable", row, joined(lost));
    }
    return std::nullopt;
}

// Slow path, once the whole text has failed: the first row GBK cannot hold.
std::optional<FileError> gbkRow(const QStringList &rows)
{
    for (int row = 0; row < rows.size(); ++row) {
        const QString &line = rows[row];
        if (isAscii(line) || TextCodec::encodeGbkExact(line))
            continue;
        QList<char32_t> lost;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Code points, keeping a lone surrogate as itself so that it can be named.
            char32_t cp = line[i].unicode();
            qsizetype length = 1;
            if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(line[i], line[i + 1]);
                length = 2;
            }
            if (cp >= 0x80 && !lost.contains(cp) && !TextCodec::encodeGbkExact(line.mid(i, length)))
                lost.append(cp);
            i += length - 1;
        }
        return rowFault("Tmain.LineNotSavable", row, joined(lost));
    }
    return std::nullopt;
}

} // namespace

SavedText::Result SavedText::encode(const QString &text, const QStringList &rows, Form form)
{
    Result result;
    if ((result.error = uncarriedRow(rows, form)))
        return result;

    std::optional<QByteArray> bytes = TextCodec::encodeGbkExact(text);
    if (!bytes) {
        result.error = gbkRow(rows);
        if (!result.error)
            result.error = FileError{QStringLiteral("Tmain.LineNotSavable"), {QString(), QString()}, -1};
        return result;
    }

    // A command file carries no name of its encoding. Its reader takes valid UTF-8 as
    // UTF-8, and a few GBK characters can happen to form valid UTF-8: such a file
    // would open with other text in its rows.
    if (form == Form::CommandFile && !isAscii(text) && TextCodec::decodeUserText(*bytes) != text) {
        for (int row = 0; row < rows.size(); ++row) {
            if (!isAscii(rows[row])) {
                result.error = rowFault("Tmain.LineNotRereadable", row, QString());
                return result;
            }
        }
    }
    result.bytes = std::move(*bytes);
    return result;
}
