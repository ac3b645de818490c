/*
 * Splits the text of a command file into rows and joins rows into bytes, with two edits for single
 * rows that callers apply themselves. parse decodes and then leaves the splitting to lines; build
 * asks SavedText about unusable rows before it appends any.
 */
#include "commandfile.h"

#include "editor/savedtext.h"
#include "link/textcodec.h"

QStringList CommandFile::parse(const QByteArray &bytes)
{
    return lines(TextCodec::decodeUserText(bytes));
}

QStringList CommandFile::lines(const QString &text)
{
    QStringList out;
    const QStringView view(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view[i];
        if (c != u'\r' && c != u'\n')
            continue;
        out.append(view.mid(start, i - start).toString());
        // CR LF is one break, while a lone CR or LF also ends a row: "a\r\nb\n\nc" gives "a", "b",
        // an empty row and "c".
        if (c == u'\r' && i + 1 < view.size() && view[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A last row needs no break, and a final break adds no empty row.
    if (start < view.size())
        out.append(view.mid(start).toString());
    return out;
}

CommandFile::Built CommandFile::build(const QStringList &lines)
{
    SavedText saved(SavedText::Form::CommandFile, lines);
    if (std::optional<FileError> error = saved.uncarriedRow())
        return Built{{}, std::move(error)};
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    saved.reserve(size);
    for (const QString &line : lines) {
        saved.append(line);
        saved.append(u"\n");
    }
    SavedText::Result result = saved.finish();
    return Built{std::move(result.bytes), std::move(result.error)};
}

QString CommandFile::withoutBlanks(const QString &line)
{
    QString out = line;
    out.remove(u' ');
    return out;
}

QString CommandFile::signedPulses(const QString &line)
{
    // The P in "MP3" is no pulse and would turn into "MP+3".
    if (line.contains(u"MP3"))
        return line;
    QString out = line;
    // Dropping the plus first keeps "P+100" from becoming "P++100". "P100" becomes "P+100", and
    // "P-50" passes through "P+-50" back to "P-50", so the order of the three steps matters.
    out.replace(QLatin1StringView("P+"), QLatin1StringView("P"));
    out.replace(QLatin1StringView("P"), QLatin1StringView("P+"));
    out.replace(QLatin1StringView("P+-"), QLatin1StringView("P-"));
    return out;
}
