#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <optional>

// The board's settings file "conf": pairs "key":"value" in JSON notation, spread over lines,
// all in one pair of braces. The board writes values as they came, without escapes, so a
// value can hold neither a double quote nor a line end; that is also why this is not read
// with a JSON parser (a backslash in a key command would make it reject the whole file).
class BoardConf
{
public:
    static const QByteArrayList &baudKeys();  // Usart1_BaudRate … Usart4_BaudRate
    static const QByteArrayList &ps2Keys();   // key 1 … 12 of the game-pad
    static const QByteArrayList &nrf24Keys(); // key 1 … 12 of the radio remote
    static const QByteArray kBuzzerKey;       // "FMQ": "1" alarm on, "0" off

    // The 29 keys with their defaults. No line is empty and none holds "End": the host takes
    // either as the end of the snapshot.
    static QByteArray defaults();

    // The value of the pair named key; nothing when the text holds no such pair.
    static std::optional<QByteArray> value(QByteArrayView conf, QByteArrayView key);
    // conf with the pair's value replaced, or the pair added before the closing brace when
    // missing. Everything else (layout, unknown keys) stays as it was.
    static QByteArray withValue(const QByteArray &conf, QByteArrayView key, QByteArrayView value);

    // What the file can hold as a value: no double quote, no control byte.
    static bool isStorable(QByteArrayView value);
};
