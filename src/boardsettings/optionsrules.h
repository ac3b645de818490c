#pragma once

#include "notice.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

struct HeldSettings;

// What the options dialog shows and accepts, apart from any widget.
namespace OptionsRules {

// The rates a UART's radio group offers (uart 1..4): UART 4 adds 128000 and 256000.
const QStringList &uartRates(int uart);
// The rate of the group's button that equals value exactly, or empty: opening and a
// snapshot tick only an exact match.
QString exactRate(int uart, const QString &value);
// The rate of the group's button that occurs in a baud reply's rate text, or empty.
QString rateInReply(int uart, const QString &rateText);

// The USB-to-UART buttons need firmware from 16 March 2017 on: characters 3 to 8 of
// the version, read as a whole number yymmdd, at least 170316.
bool usbToUartOffered(const QString &firmwareversion);
// The bus-servo section is for UART boards only.
bool busServoSectionShown(const QString &boardtype);

// The dialog's state when it opens.
struct OptionsView
{
    int delaySend = 10;           // DelaySendTime
    bool donotTipAgf = false;     // DonotTipAGF
    bool showAngle = false;       // ServoShowAngle
    int servoAngle = 180;         // ServoAngle
    std::array<QString, 4> bauds; // the rate to tick in each group, empty for none
    bool buzzerDisabled = false;  // FMQ is "0"
    bool busServoSection = false;
    bool usbToUart = false;
    int servoMode = 0;            // the mode last sent (180, 270, 360); 0 for none

    bool operator==(const OptionsView &) const = default;
};
OptionsView atOpening(const HeldSettings &held, const QString &boardtype, const QString &firmwareversion);
// The stored servo mode as the dialog ticks it: 180, 270 or 360, anything else 0.
int servoMode(const QString &stored);

// The host options as the dialog's boxes hold them when it closes.
struct HostOptions
{
    QString delaySend;
    bool donotTipAgf = false;
    bool buzzerDisabled = false;
    QString servoAngle;
    bool showAngle = false;
};

// Which box holds a value that cannot be stored.
enum class Box
{
    None,
    Numdelaytime,
    Servoangle,
};
struct Refusal
{
    Box box = Box::None;
    Notice notice;
};
// DelaySendTime must be a whole number from 10 to 500, ServoAngle 180, 270 or 360: the
// servo panel can use no other at start-up.
std::optional<Refusal> check(const HostOptions &options);
// Takes host options that passed check into the held values.
void hold(const HostOptions &options, HeldSettings &held);
// What a close writes to config.ini, from the held values, in the order it is written:
// the host options, then the four rates as they stand in memory.
QList<QPair<QString, QString>> closingValues(const HeldSettings &held);

} // namespace OptionsRules
