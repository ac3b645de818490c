#include "mirrorpairs.h"

#include "panel/panellayouts.h"
#include "panel/panelstate.h"

#include <QRegularExpression>

namespace {

quint32 shownMask(const QString &layout)
{
    quint32 mask = 0;
    for (const PanelState::Entry &e : PanelState::parse(layout)) {
        if (e.shown)
            mask |= 1u << (e.channel - 1);
    }
    return mask;
}

QList<MirrorPairs::Pair> inverted(std::initializer_list<std::pair<int, int>> pairs)
{
    QList<MirrorPairs::Pair> out;
    for (const auto &[left, right] : pairs)
        out.append({left, right, true});
    return out;
}

} // namespace

MirrorPairs::MirrorPairs(QList<Pair> pairs)
{
    // The same rules as the stored form: a channel belongs to one pair at most.
    quint64 used = 0;
    for (const Pair &p : pairs) {
        if (p.left < 1 || p.left > 32 || p.right < 1 || p.right > 32 || p.left == p.right
            || (used & (quint64(1) << p.left)) || (used & (quint64(1) << p.right)))
            continue;
        used |= (quint64(1) << p.left) | (quint64(1) << p.right);
        m_pairs.append(p);
    }
}

int MirrorPairs::partner(int channel, bool *invert) const
{
    for (const Pair &p : m_pairs) {
        if (p.left == channel || p.right == channel) {
            if (invert)
                *invert = p.invert;
            return p.left == channel ? p.right : p.left;
        }
    }
    return 0;
}

MirrorPairs MirrorPairs::fromText(const QString &text)
{
    static const QRegularExpression entry(QStringLiteral("^\\s*(\\d{1,2})\\s*-\\s*(\\d{1,2})\\s*:\\s*(swap|invert)\\s*$"));
    QList<Pair> pairs;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = entry.match(part);
        if (m.hasMatch())
            pairs.append({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3) == QLatin1StringView("invert")});
    }
    return MirrorPairs(pairs);
}

QString MirrorPairs::toText() const
{
    QStringList parts;
    for (const Pair &p : m_pairs)
        parts << QStringLiteral("%1-%2:%3").arg(p.left).arg(p.right).arg(p.invert ? QStringLiteral("invert")
                                                                                  : QStringLiteral("swap"));
    return parts.join(u',');
}

MirrorPairs MirrorPairs::humanoid()
{
    // The legs from the feet up (1 to 5 and 20 to 16) and the arms (8 to 10 and 14 to
    // 12), as the layout places them; the head, 11, has no partner. Mirror-mounted
    // servos turn the other way for the same motion, so every pair inverts (the
    // layout's own pose already mirrors 3 and 18, 9 and 13, 10 and 12 that way).
    return MirrorPairs(inverted({{1, 20}, {2, 19}, {3, 18}, {4, 17}, {5, 16}, {8, 14}, {9, 13}, {10, 12}}));
}

MirrorPairs MirrorPairs::hexapod()
{
    // Front, middle and rear legs of the left side (21-29) and the right side (4-12),
    // each from the body out.
    return MirrorPairs(inverted({{23, 10}, {22, 11}, {21, 12}, {26, 7}, {25, 8}, {24, 9}, {29, 4}, {28, 5}, {27, 6}}));
}

MirrorPairs MirrorPairs::forShownChannels(quint32 shown)
{
    if (shown == shownMask(PanelLayouts::humanoid17()))
        return humanoid();
    if (shown == shownMask(PanelLayouts::hexapod()))
        return hexapod();
    return {};
}
