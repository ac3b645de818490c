#include "referencestring.h"

#include "numbertext.h"

namespace ReferenceString {

QList<Entry> parse(const QString &text)
{
    QList<Entry> out;
    QString s = text;
    while (s.contains(u'#')) {
        s.remove(0, s.indexOf(u'#') + 1);
        const qsizetype p = s.indexOf(u'P');
        if (p < 0)
            break;
        const int channel = NumberText::leadingInt(QStringView(s).left(p));
        s.remove(0, p + 1);
        const qsizetype next = s.indexOf(u'#');
        const QString r = next < 0 ? s.left(10) : s.left(next);
        if (channel >= 1 && channel <= 32)
            out.append({channel, NumberText::leadingInt(r)});
    }
    return out;
}

} // namespace ReferenceString
