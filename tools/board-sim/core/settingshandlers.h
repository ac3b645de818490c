#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <optional>

class BoardSession;
class CommandTable;

// The board's own settings, kept in its "conf" file so that "#FRead-conf" shows every change:
// UART rates, the buzzer alarm, and the commands bound to the keys of the game-pad and of the
// radio remote. A change that cannot be stored gets no reply; the time log says why.
class SettingsHandlers
{
public:
    static void install(CommandTable &commands);

    // "#Baud" k "=" rate, k 1..4, rate one the host offers for that UART (9600, 19200, 38400,
    // 57600, 115200; UART 4 also 128000 and 256000): "Baud" k "+" rate "+OK".
    static void baud(const QByteArray &line, BoardSession &session);
    // "#FMQENABLE" / "#FMQDISABLE": the marker without "#", FMQ "1" / "0".
    static void buzzerOn(const QByteArray &line, BoardSession &session);
    static void buzzerOff(const QByteArray &line, BoardSession &session);
    // "#PS2#1K" k1 "#2K" k2 … "#12K" k12: "PS2+OK".
    static void ps2Map(const QByteArray &line, BoardSession &session);
    // "#Nrf#1K" k1 … "#12K" k12, on models with the radio receiver: "Nrf24L01+OK".
    static void nrf24Map(const QByteArray &line, BoardSession &session);
    // "#USB2U" k, k 1..4: the USB link passed through to UART k. No reply.
    static bool matchesUsbToUart(QByteArrayView line);
    static void usbToUart(const QByteArray &line, BoardSession &session);

    // The twelve key commands after prefix ("#PS2", "#Nrf"): each runs from its marker "#" k
    // "K" to the next key's marker (the first one after it) or the line's end. Empty commands
    // count. Nothing when a marker is missing or out of order.
    static std::optional<QByteArrayList> parseKeyMap(QByteArrayView line, QByteArrayView prefix);
};
