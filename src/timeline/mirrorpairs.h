#pragma once

#include <QList>
#include <QString>

// Left and right channels of a robot that mirror each other: "Mirror rows" swaps the
// values of each pair, and inverts them about the channels' references where the
// servos sit mirror-wise. Kept in config.ini as "1-20:invert,8-14:swap".
class MirrorPairs
{
public:
    static constexpr QLatin1StringView kKey{"MirrorPairs"};

    struct Pair
    {
        int left = 0;
        int right = 0;
        bool invert = false;
        bool operator==(const Pair &) const = default;
    };

    MirrorPairs() = default;
    explicit MirrorPairs(QList<Pair> pairs);

    const QList<Pair> &pairs() const { return m_pairs; }
    bool isEmpty() const { return m_pairs.isEmpty(); }
    // The channel paired with channel, 0 when it has none; invert tells the pair's kind.
    int partner(int channel, bool *invert = nullptr) const;

    // Reads the stored form; entries that are not two different channels of 1..32
    // with "swap" or "invert", or that name a channel already paired, are left out.
    static MirrorPairs fromText(const QString &text);
    QString toText() const;

    // The pairs of the panel's built-in layouts.
    static MirrorPairs humanoid();
    static MirrorPairs hexapod();
    // The pairs of the built-in layout whose channels are shown (bit n - 1 for channel
    // n), none for any other panel.
    static MirrorPairs forShownChannels(quint32 shown);

    bool operator==(const MirrorPairs &) const = default;

private:
    QList<Pair> m_pairs;
};
