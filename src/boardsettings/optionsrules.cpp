/*
 * Works out what the options dialog shows, accepts and stores, without touching a widget.
 * atOpening turns the held settings, board type and firmware version into a view. At closing,
 * check has to pass before hold copies the box contents into the held settings, and closingValues
 * then lists those as key and value pairs for config.ini.
 */
#include "optionsrules.h"

#include "settings/settings.h"
#include "settingsaccess.h"

namespace OptionsRules {

namespace {
constexpr int kFirstUsbToUartDate = 170316;

// A whole number with nothing around it.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // Surrounding blanks are trimmed before the conversion: " 50 " gives 50, while "50ms" and an
    // empty text give no value.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

const QStringList &uartRates(int uart)
{
    static const QStringList common = {QStringLiteral("9600"), QStringLiteral("19200"),
                                       QStringLiteral("38400"), QStringLiteral("57600"),
                                       QStringLiteral("115200")};
    static const QStringList fourth =
        common + QStringList{QStringLiteral("128000"), QStringLiteral("256000")};
    return uart == 4 ? fourth : common;
}

QString exactRate(int uart, const QString &value)
{
    return uartRates(uart).contains(value) ? value : QString();
}

QString rateInReply(int uart, const QString &rateText)
{
    for (const QString &rate : uartRates(uart)) {
        // No listed rate is part of another ("115200" does not contain "19200"), so a text with
        // one rate matches one button whatever the order.
        if (rateText.contains(rate))
            return rate;
    }
    return {};
}

bool usbToUartOffered(const QString &firmwareversion)
{
    bool ok = false;
    // "xx170315" gives 170315 and is refused, "xx170316" is accepted. A shorter text yields fewer
    // digits or none and fails as well.
    const int date = firmwareversion.mid(2, 6).toInt(&ok);
    return ok && date >= kFirstUsbToUartDate;
}

bool busServoSectionShown(const QString &boardtype)
{
    return boardtype == QLatin1StringView("1");
}

OptionsView atOpening(const HeldSettings &held, const QString &boardtype, const QString &firmwareversion)
{
    OptionsView v;
    v.delaySend = held.DelaySendTime;
    v.donotTipAgf = held.DonotTipAGF;
    v.showAngle = held.ServoShowAngle;
    v.servoAngle = held.ServoAngle;
    // full returns one entry per key, so a short held list cannot make at(i) run out of range.
    // Entry 0 belongs to UART 1.
    const QStringList bauds = SettingsAccess::full(held.uartBauds, Settings::uartBaudKeys());
    for (int i = 0; i < 4; ++i)
        v.bauds[std::size_t(i)] = exactRate(i + 1, bauds.at(i));
    v.buzzerDisabled = !held.FMQ;
    v.busServoSection = busServoSectionShown(boardtype);
    v.usbToUart = usbToUartOffered(firmwareversion);
    return v;
}

int servoMode(const QString &stored)
{
    // Text that is no number becomes 0 and so means no mode, just as "90" does.
    const int degrees = wholeNumber(stored).value_or(0);
    return degrees == 180 || degrees == 270 || degrees == 360 ? degrees : 0;
}

std::optional<Refusal> check(const HostOptions &options)
{
    // The delay is tested first, so with both boxes wrong the user hears about the delay. 10 and
    // 500 themselves pass.
    if (const auto delay = wholeNumber(options.delaySend); !delay || *delay < 10 || *delay > 500)
        return Refusal{Box::Numdelaytime, Notice{QStringLiteral("TsvFormOptions.DelaySendInvalid"), {}, 3}};
    if (const auto angle = wholeNumber(options.servoAngle);
        !angle || (*angle != 180 && *angle != 270 && *angle != 360))
        return Refusal{Box::Servoangle, Notice{QStringLiteral("TsvFormOptions.ServoAngleInvalid"), {}, 3}};
    return std::nullopt;
}

void hold(const HostOptions &options, HeldSettings &held)
{
    // toInt has no error check here and would store 0 for unreadable text, hence the need for
    // check beforehand.
    held.DelaySendTime = options.delaySend.trimmed().toInt();
    held.DonotTipAGF = options.donotTipAgf;
    held.FMQ = !options.buzzerDisabled;
    held.ServoAngle = options.servoAngle.trimmed().toInt();
    held.ServoShowAngle = options.showAngle;
}

QList<QPair<QString, QString>> closingValues(const HeldSettings &held)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QList<QPair<QString, QString>> values = {
        {Settings::kDelaySendTime, QString::number(held.DelaySendTime)},
        {Settings::kDonotTipAGF, flag(held.DonotTipAGF)},
        {Settings::kFMQ, flag(held.FMQ)},
        {Settings::kServoAngle, QString::number(held.ServoAngle)},
        {Settings::kServoShowAngle, flag(held.ServoShowAngle)},
    };
    // The rates come from the held list, since HostOptions carries none; one that was never loaded
    // is written as its default.
    const QStringList keys = Settings::uartBaudKeys();
    const QStringList bauds = SettingsAccess::full(held.uartBauds, keys);
    for (qsizetype i = 0; i < keys.size(); ++i)
        values.append({keys.at(i), bauds.at(i)});
    return values;
}

} // namespace OptionsRules
