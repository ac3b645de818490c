#include "panelstate.h"

#include "numbertext.h"

#include "link/protocol.h"

#include <algorithm>

namespace PanelState {

namespace {

// The text before the first c; empty when c is absent.
QString before(const QString &s, QChar c)
{
    const qsizetype at = s.indexOf(c);
    return at < 0 ? QString() : s.left(at);
}

// Removes everything up to and including the first c; nothing when c is absent.
void dropThrough(QString &s, QChar c)
{
    const qsizetype at = s.indexOf(c);
    if (at >= 0)
        s.remove(0, at + 1);
}

QString untilNextEntry(const QString &s)
{
    return Protocol::fieldToNextGroup(s);
}

} // namespace

QList<Entry> parse(const QString &text)
{
    QList<Entry> out;
    QString s = text;
    while (s.contains(u'#')) {
        Entry e;
        dropThrough(s, u'#');
        e.channel = NumberText::leadingInt(before(s, u'S'));
        dropThrough(s, u'V');
        e.shown = before(s, u'X') != QLatin1StringView("0");
        dropThrough(s, u'X');
        e.x = NumberText::leadingInt(before(s, u'Y'));
        dropThrough(s, u'Y');
        e.y = NumberText::leadingInt(before(s, u'P'));
        dropThrough(s, u'P');
        e.hasD = s.contains(u'D');
        e.p = NumberText::leadingInt(e.hasD ? before(s, u'D') : untilNextEntry(s));
        if (e.hasD) {
            dropThrough(s, u'D');
            e.d = NumberText::leadingInt(untilNextEntry(s));
        }
        if (e.channel >= 1 && e.channel <= Protocol::kChannels)
            out.append(e);
    }
    return out;
}

QString build(const QList<Entry> &entries)
{
    // The last entry's "D" is read from at most ten characters, sign included: a wider value
    // would come back cut, so it is written at the widest that reads back.
    constexpr int kWidestD = 999999999;
    QString s;
    s.reserve(entries.size() * 24);
    for (const Entry &e : entries) {
        s += QStringLiteral("#%1SV%2X%3Y%4P%5D%6")
                 .arg(e.channel)
                 .arg(e.shown ? 1 : 0)
                 .arg(e.x)
                 .arg(e.y)
                 .arg(e.p)
                 .arg(std::clamp(e.d, -kWidestD, kWidestD));
    }
    return s;
}

} // namespace PanelState
