#pragma once

#include "settingsaccess.h"

#include <QByteArray>
#include <QStringList>

// The board's settings snapshot as a file: "set.ini" in the settings folder, and the
// 29 settings values it gives.
namespace BoardSnapshot {

inline constexpr QLatin1StringView kFileName{"set.ini"};

struct Key
{
    QString setIni;  // the key in set.ini
    QString setting; // the settings value and config.ini key it sets
};
// Usart1_BaudRate … Usart4_BaudRate, FMQ, the twelve PS2 keys, Nrf24L01 … Nrf24L12.
const QList<Key> &keys();

// set.ini's bytes: every entry followed by CR LF, in the board's code page.
QByteArray setIniBytes(const QStringList &entries);
// Replaces folder/set.ini atomically, unless it is read-only; false with the reason
// when nothing was written.
bool writeSetIni(const QString &folder, const QByteArray &bytes, QString *error);

struct Applied
{
    SettingsAccess::Values values; // settings key -> value, in the order of keys()
    QStringList refused;           // set.ini keys left out: their value holds a control character
};
// The values a set.ini text gives, each missing key with its default. A value holding
// a control character is board junk that would not stay one command: it is refused
// and the settings value keeps what it held.
Applied ApplyBoardSettings(const QByteArray &setIni);
// Takes applied values into the held ones: the rates, the buzzer and the key commands.
void hold(const SettingsAccess::Values &values, HeldSettings &held);

} // namespace BoardSnapshot
