/*
 * Checks, escapes and shortens the board's file names. isSafe() and display() share one test for
 * control characters, so a character that makes a name unsafe is also one the grid shows escaped.
 */
#include "boardfilenames.h"

#include "link/protocol.h"

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

bool BoardFileNames::isSafe(QStringView text)
{
    for (QChar c : text) {
        if (isControl(c.unicode()))
            return false;
    }
    return true;
}

QString BoardFileNames::display(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        switch (c.unicode()) {
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        // Doubled so that a real backslash followed by "n" cannot look like an escaped line break.
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        default:
            // Two hex digits suffice, as no control character exceeds 0x9F: 0x1B becomes "\x1b".
            if (isControl(c.unicode()))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out;
}

QString BoardFileNames::base(const QString &name)
{
    // The case must match here, unlike in typedBase(): "a.TXT" stays whole.
    return name.endsWith(Protocol::kTxtSuffix) ? name.chopped(Protocol::kTxtSuffix.size()) : name;
}

QString BoardFileNames::typedBase(const QString &typed)
{
    return typed.endsWith(Protocol::kTxtSuffix, Qt::CaseInsensitive) ? typed.chopped(Protocol::kTxtSuffix.size())
                                                                       : typed;
}

bool BoardFileNames::isSystemFile(const QString &name)
{
    return name.contains(Protocol::kConfName);
}
