#include "updateversion.h"

namespace UpdateVersion {

Version ParseVersion(const QString &text)
{
    Version v{0, 0, 0, 0};
    QStringView rest(text);
    for (int &part : v) {
        const qsizetype dot = rest.indexOf(u'.');
        const QStringView piece = dot >= 0 ? rest.left(dot) : rest;
        bool ok = false;
        const int n = piece.toInt(&ok);
        part = ok ? n : 0;
        if (dot < 0)
            break;
        rest = rest.mid(dot + 1);
    }
    return v;
}

int CompareVersion(const Version &a, const Version &b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

QString FileVersionText()
{
    // The CMake project version, which the build requires to have four numbers; the
    // caption shows the same text.
    return QStringLiteral(KORVAND_VERSION);
}

} // namespace UpdateVersion
