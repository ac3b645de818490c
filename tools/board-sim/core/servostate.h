#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>

// What the board knows about its 32 servos: the pulse each was last commanded to and the
// stored reference pose. Shared by all links, as a real board has one set of servos.
class ServoState
{
public:
    static constexpr int kChannels = 32;
    static constexpr int kMinPulse = 500;
    static constexpr int kMaxPulse = 2500;
    static constexpr int kCentre = 1500;

    struct Group {
        int channel = 0;
        int pulse = 0;
        bool operator==(const Group &) const = default;
    };

    ServoState();

    // The well-formed groups "#" n "P" p of a move line, in line order: n from 1 to 32, p plain
    // digits from 500 to 2500. A trailing "T" time ends the last group. Anything else (relative
    // offsets, broadcast 255, stray text) is skipped, so one bad group does not lose the rest.
    static QList<Group> parseGroups(QByteArrayView text);

    void move(const QList<Group> &groups);
    // Merges the groups into the reference: channels named take the new value, others keep theirs.
    void storeReference(const QList<Group> &groups);

    int pulse(int channel) const;
    int reference(int channel) const;
    // "#1P1500#2P1500…#32P1500": the stored reference, ascending.
    QByteArray referenceString() const;
    // "#n" "P" pulse for every channel, ascending.
    QByteArray pulseString() const;
    QByteArray pulseEntry(int channel) const;

private:
    std::array<int, kChannels> m_pulses;
    std::array<int, kChannels> m_reference;
};
