/*
 * Keeps the current pulses and the reference pose in two arrays indexed by channel minus 1.
 * parseGroups() does the range checks; move() and storeReference() index with its groups
 * unchecked, so groups built elsewhere must keep to the same ranges. Both read-back strings are
 * built with entry() and share one form.
 */
#include "servostate.h"

namespace {

// Reads plain decimal digits (no sign, at most six of them); -1 when there are none.
int readNumber(QByteArrayView digits)
{
    // Six digits reach 999999 at most, so the sum below cannot overflow an int.
    if (digits.isEmpty() || digits.size() > 6)
        return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArray entry(int channel, int pulse)
{
    return '#' + QByteArray::number(channel) + 'P' + QByteArray::number(pulse);
}

} // namespace

ServoState::ServoState()
{
    m_pulses.fill(kCentre);
    m_reference.fill(kCentre);
}

QList<ServoState::Group> ServoState::parseGroups(QByteArrayView text)
{
    QList<Group> groups;
    qsizetype pos = text.indexOf('#');
    while (pos >= 0) {
        const qsizetype next = text.indexOf('#', pos + 1);
        // The text between two "#", neither included: in "#1P1500#2P1600T1000" pos is 0 and next
        // is 7, which leaves the 6 characters "1P1500".
        QByteArrayView group = text.sliced(pos + 1, (next < 0 ? text.size() : next) - pos - 1);
        // Advances before any "continue" below; a skipped group would otherwise loop forever.
        pos = next;
        if (next < 0) {
            // The time closes the line: "#2P1600T1000".
            const qsizetype t = group.indexOf('T');
            if (t >= 0)
                group = group.first(t);
        }
        const qsizetype p = group.indexOf('P');
        // Covers a missing "P" (-1) as well as a missing channel number (0).
        if (p <= 0)
            continue;
        const int channel = readNumber(group.first(p));
        const int pulse = readNumber(group.sliced(p + 1));
        // The -1 of readNumber() lies below both minimums, so "#1P+100" is dropped here just as
        // "#33P1500" is.
        if (channel < 1 || channel > kChannels || pulse < kMinPulse || pulse > kMaxPulse)
            continue;
        groups.append({channel, pulse});
    }
    return groups;
}

void ServoState::move(const QList<Group> &groups)
{
    // When a channel is named twice, the later group wins.
    for (const Group &group : groups)
        m_pulses[group.channel - 1] = group.pulse;
}

void ServoState::storeReference(const QList<Group> &groups)
{
    for (const Group &group : groups)
        m_reference[group.channel - 1] = group.pulse;
}

int ServoState::pulse(int channel) const
{
    return m_pulses.at(channel - 1);
}

int ServoState::reference(int channel) const
{
    return m_reference.at(channel - 1);
}

QByteArray ServoState::referenceString() const
{
    QByteArray text;
    for (int channel = 1; channel <= kChannels; ++channel)
        text += entry(channel, m_reference[channel - 1]);
    return text;
}

QByteArray ServoState::pulseString() const
{
    QByteArray text;
    for (int channel = 1; channel <= kChannels; ++channel)
        text += pulseEntry(channel);
    return text;
}

QByteArray ServoState::pulseEntry(int channel) const
{
    return entry(channel, m_pulses.at(channel - 1));
}
