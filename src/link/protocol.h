#pragma once

#include <QDateTime>
#include <QString>

// What the board says about itself in its identity reply.
struct BoardIdentity
{
    bool isuartboard = false; // a bus-servo (UART) board
    bool has2216 = false;     // offers the NRF24 remote and the fall sensor
    QString boardtype;        // "1" for a UART board, "0" otherwise
    QString firmwareversion;  // up to 8 characters; characters 3..8 are a date yymmdd
};

namespace Protocol {
inline constexpr QLatin1StringView kLineEnd{"\r\n"};
inline constexpr QLatin1StringView kIdentityMarker{"#Veri+"};

// "#Veri+" + yyyymmddhhmm of the given local time + CR LF.
QString IdentityQuery(const QDateTime &now);

// Reads an identity reply out of the receive text (which contains "#Veri+").
BoardIdentity parseIdentityReply(const QString &receiveText);
} // namespace Protocol

// Board settings: the settings snapshot, the options, the key maps and the fall sensor.
#include <QStringList>

namespace Protocol {
inline constexpr QLatin1StringView kSettingsStart{"#Start"};
inline constexpr QLatin1StringView kSettingsEnd{"End"};
inline constexpr QLatin1StringView kBaudOk{"+OK"};
inline constexpr QLatin1StringView kBuzzerOff{"FMQDISABLE"};
inline constexpr QLatin1StringView kBuzzerOn{"FMQENABLE"};
inline constexpr QLatin1StringView kPs2Stored{"PS2+OK"};
inline constexpr QLatin1StringView kKeyEvent{"Key="};
inline constexpr QLatin1StringView kNrfStored{"Nrf24L01+OK"};
inline constexpr QLatin1StringView kMpuStored{"Mpu.1.+OK"};
inline constexpr QLatin1StringView kMpuReading{"MPU6050-"};
inline constexpr QLatin1StringView kMpuPitch{"P:"};
inline constexpr QLatin1StringView kMpuPitchEnd{",R"};
inline constexpr QLatin1StringView kMpuRoll{"R:"};
inline constexpr QLatin1StringView kMpuRollEnd{",Y"};
inline constexpr QLatin1StringView kMpuYaw{"Y:"};

// "#FRead-conf" + CR LF: the board's "conf" file, answered between "#Start" and "#End".
QString ReadSettings();
// "Baud" k "+": the board's answer to a baud command for UART k (1..4), before the rate.
QString BaudReplyMarker(int uart);
// "#Baud" k "=" rate + CR LF, the rate as the button shows it.
QString SetBaud(int uart, const QString &rate);
// "#USB2U" k + CR LF: USB passes through to UART k.
QString UsbToUart(int uart);
// The bus servos' working mode: 180 -> "#255PMOD2", 270 -> "#255PMOD0", 360 -> "#255PMOD4"
// (+ CR LF); empty for any other angle.
QString ServoMode(int degrees);
// "#255PCLE" + CR LF: every bus servo back to its factory settings.
QString ServoFactoryReset();
// "#FMQDISABLE" / "#FMQENABLE" + CR LF.
QString Buzzer(bool enabled);
// "#PS2#1K" k1 "#2K" k2 … "#12K" k12 + CR LF; "#Nrf#1K" … likewise. The texts go in as
// given: the caller has refused any that would not stay one line.
QString Ps2KeyMap(const QStringList &commands);
QString NrfKeyMap(const QStringList &commands);
// "#SMPU6050" / "#NMPU6050" + CR LF: start or stop the stream of fall-sensor readings.
QString MpuReadings(bool on);
// "#Mpu.1." pitch "." roll "." tolerance "." command + CR LF, the fields already formatted.
QString MpuSettings(const QString &pitch, const QString &roll, const QString &tolerance, const QString &command);
} // namespace Protocol
