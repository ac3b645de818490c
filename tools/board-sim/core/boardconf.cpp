/*
 * Reads and edits the settings text as plain bytes. findPair() finds where a value starts and ends
 * by walking from quote to quote; value() copies that range out, and withValue() replaces it or
 * adds a pair before the last brace. Nothing is escaped on the way in or out, so a value has to
 * satisfy isStorable() before it goes to withValue(), which does not test it. defaults() builds a
 * complete text from the three key lists and the buzzer key.
 */
#include "boardconf.h"

const QByteArray BoardConf::kBuzzerKey("FMQ");

namespace {

const QByteArray kRunGroupZero("#0GC1");

struct Pair {
    QByteArray key;
    qsizetype valueStart = 0; // first byte after the value's opening quote
    qsizetype valueEnd = 0;   // its closing quote
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

qsizetype skipBlanks(QByteArrayView text, qsizetype pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// The first pair named key: a quoted text followed by ":" and a quoted value. Quoted texts
// are taken in order, so a value equal to a key's name is never mistaken for the key.
std::optional<Pair> findPair(QByteArrayView conf, QByteArrayView key)
{
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = conf.indexOf('"', pos);
        const qsizetype close = open < 0 ? -1 : conf.indexOf('"', open + 1);
        if (close < 0)
            return std::nullopt;
        const qsizetype colon = skipBlanks(conf, close + 1);
        // A quoted text without a colon behind it is no key; the search resumes after its closing
        // quote.
        if (colon >= conf.size() || conf[colon] != ':') {
            pos = close + 1;
            continue;
        }
        const qsizetype valueOpen = skipBlanks(conf, colon + 1);
        const qsizetype valueClose =
            valueOpen < conf.size() && conf[valueOpen] == '"' ? conf.indexOf('"', valueOpen + 1) : -1;
        // A value that is unquoted or never closed ends the whole search, as the quotes after it
        // could no longer be paired reliably.
        if (valueClose < 0)
            return std::nullopt;
        const QByteArrayView name = conf.sliced(open + 1, close - open - 1);
        // In {"FMQ":"1"} the name's quotes are at 1 and 5 and the value's at 7 and 9, so
        // valueStart is 8, valueEnd 9 and the length 1.
        if (name == key)
            return Pair{name.toByteArray(), valueOpen + 1, valueClose};
        pos = valueClose + 1;
    }
}

QByteArray pairText(QByteArrayView key, QByteArrayView value)
{
    return '"' + key.toByteArray() + "\":\"" + value.toByteArray() + '"';
}

QByteArrayList keyRow(const QByteArrayList &keys, const QByteArray &value)
{
    QByteArrayList pairs;
    for (const QByteArray &key : keys)
        pairs << pairText(key, value);
    return pairs;
}

} // namespace

const QByteArrayList &BoardConf::baudKeys()
{
    static const QByteArrayList keys{"Usart1_BaudRate", "Usart2_BaudRate", "Usart3_BaudRate", "Usart4_BaudRate"};
    return keys;
}

const QByteArrayList &BoardConf::ps2Keys()
{
    static const QByteArrayList keys{"PS2_L_U", "PS2_L_D", "PS2_L_L", "PS2_L_R", "PS2_L_1", "PS2_L_2",
                                     "PS2_R_U", "PS2_R_D", "PS2_R_L", "PS2_R_R", "PS2_R_1", "PS2_R_2"};
    return keys;
}

const QByteArrayList &BoardConf::nrf24Keys()
{
    static const QByteArrayList keys = [] {
        QByteArrayList list;
        for (int k = 1; k <= 12; ++k)
            list << "Nrf24L" + QByteArray::number(k).rightJustified(2, '0');
        return list;
    }();
    return keys;
}

QByteArray BoardConf::defaults()
{
    const QByteArrayList bauds{pairText(baudKeys()[0], "9600"), pairText(baudKeys()[1], "9600"),
                               pairText(baudKeys()[2], "9600"), pairText(baudKeys()[3], "256000")};
    // Five lines: 4 baud rates, the buzzer, twice 6 game-pad keys and 12 radio keys, 29 pairs in
    // all. Each line but the last ends in the comma that separates it from the next pair.
    return '{' + bauds.join(',') + ",\r\n"
         + pairText(kBuzzerKey, "1") + ",\r\n"
         + keyRow(ps2Keys().mid(0, 6), kRunGroupZero).join(',') + ",\r\n"
         + keyRow(ps2Keys().mid(6), kRunGroupZero).join(',') + ",\r\n"
         + keyRow(nrf24Keys(), kRunGroupZero).join(',') + "}\r\n";
}

std::optional<QByteArray> BoardConf::value(QByteArrayView conf, QByteArrayView key)
{
    const std::optional<Pair> pair = findPair(conf, key);
    if (!pair)
        return std::nullopt;
    return conf.sliced(pair->valueStart, pair->valueEnd - pair->valueStart).toByteArray();
}

QByteArray BoardConf::withValue(const QByteArray &conf, QByteArrayView key, QByteArrayView value)
{
    QByteArray text = conf;
    if (const std::optional<Pair> pair = findPair(conf, key)) {
        // Works for an empty value as well: start and end are then equal, and the new bytes go in
        // between the two quotes.
        text.replace(pair->valueStart, pair->valueEnd - pair->valueStart, value.toByteArray());
        return text;
    }
    const qsizetype brace = text.lastIndexOf('}');
    if (brace < 0) // no object at all (a file edited by hand): start one
        return text + '{' + pairText(key, value) + "}\r\n";
    qsizetype before = brace;
    // Blanks before the brace are skipped only to see whether a pair precedes it: "{ }" counts as
    // empty and gets no comma.
    while (before > 0 && isBlank(text[before - 1]))
        --before;
    const bool empty = before > 0 && text[before - 1] == '{';
    // The pair goes directly before the brace, behind any blanks, so a line end there stays in
    // front of the added comma.
    text.insert(brace, (empty ? QByteArray() : QByteArray(",")) + pairText(key, value));
    return text;
}

bool BoardConf::isStorable(QByteArrayView value)
{
    for (char c : value) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and be
        // refused as control bytes.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '"')
            return false;
    }
    return true;
}
