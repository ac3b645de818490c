#include "memotext.h"

#include <QRegularExpression>

namespace MemoText {

QString fromLines(const QStringList &lines)
{
    return lines.join(u'\n');
}

QStringList toLines(const QString &text)
{
    // Pasted text may bring any of the usual line ends, and the editor's own
    // paragraph and line separators.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    QStringList lines = text.split(lineEnd);
    lines.removeIf([](const QString &line) {
        return std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c <= u' ' || c.category() == QChar::Other_Control; });
    });
    return lines;
}

} // namespace MemoText
