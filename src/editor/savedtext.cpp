#include "savedtext.h"

#include "panel/commandlines.h"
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
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x80;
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

// Slow path, once some text has failed: the first row GBK cannot hold.
std::optional<FileError> gbkRow(const QStringList &rows)
{
    for (int row = 0; row < rows.size(); ++row) {
        const QString &line = rows[row];
        if (TextCodec::encodeGbkExact(line))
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
            if (cp >= 0x80 && !lost.contains(cp) &&
                !TextCodec::encodeGbkExact(QStringView(line).mid(i, length)))
                lost.append(cp);
            i += length - 1;
        }
        return rowFault("Tmain.LineNotSavable", row, joined(lost));
    }
    return std::nullopt;
}

} // namespace

SavedText::SavedText(Form form, const QStringList &rows) : m_form(form), m_rows(rows) {}

std::optional<FileError> SavedText::uncarriedRow() const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const QString &line = m_rows[row];
        if (std::all_of(line.begin(), line.end(), [this](QChar c) { return carried(c, m_form); }))
            continue;
        QList<char32_t> lost;
        for (QChar c : line) {
            if (!carried(c, m_form) && !lost.contains(c.unicode()))
                lost.append(c.unicode());
        }
        return rowFault("Tmain.LineNotSavable", row, joined(lost));
    }
    return std::nullopt;
}

void SavedText::append(QStringView text)
{
    if (isAscii(text)) {
        // The common case: one pass, no converter.
        const qsizetype newlines = text.count(u'\n');
        qsizetype at = m_bytes.size();
        m_bytes.resize(at + text.size() + newlines);
        char *out = m_bytes.data();
        for (const QChar c : text) {
            if (c == u'\n')
                out[at++] = '\r';
            out[at++] = char(c.unicode());
        }
        return;
    }
    m_nonAscii = true;
    QString crlf = text.toString();
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    if (const std::optional<QByteArray> bytes = TextCodec::encodeGbkExact(crlf))
        m_bytes += *bytes;
    else
        m_lost = true;
}

SavedText::Result SavedText::finish()
{
    Result result;
    if (m_lost) {
        result.error = gbkRow(m_rows);
        if (!result.error)
            result.error = FileError{QStringLiteral("Tmain.LineNotSavable"), {QString(), QString()}, -1};
        return result;
    }
    // A command file carries no name of its encoding. Its reader takes valid UTF-8 as
    // UTF-8, and a few GBK characters can happen to form valid UTF-8: such a file
    // would open with other text in its rows. The bytes are exact GBK, so reading them
    // as GBK gives the text that was appended.
    if (m_form == Form::CommandFile && m_nonAscii &&
        TextCodec::decodeUserText(m_bytes) != TextCodec::decodeGbk(m_bytes)) {
        const auto row =
            std::find_if(m_rows.begin(), m_rows.end(), [](const QString &r) { return !isAscii(r); });
        result.error = rowFault("Tmain.LineNotRereadable", int(row - m_rows.begin()), QString());
        return result;
    }
    result.bytes = std::move(m_bytes);
    return result;
}
