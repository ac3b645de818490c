#include "optionsrules.h"

#include "app/settings.h"

namespace OptionsRules {

namespace {
constexpr int kFirstUsbToUartDate = 170316;

// A whole number with nothing around it.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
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
        if (rateText.contains(rate))
            return rate;
    }
    return {};
}

bool usbToUartOffered(const QString &firmwareversion)
{
    bool ok = false;
    const int date = firmwareversion.mid(2, 6).toInt(&ok);
    return ok && date >= kFirstUsbToUartDate;
}

bool busServoSectionShown(const QString &boardtype)
{
    return boardtype == QLatin1StringView("1");
}

OptionsView atOpening(const std::function<QString(const QString &)> &current, const QString &boardtype,
                      const QString &firmwareversion)
{
    OptionsView v;
    v.delaySend = current(Settings::kDelaySendTime);
    v.donotTipAgf = current(Settings::kDonotTipAGF) == QLatin1StringView("1");
    v.showAngle = current(Settings::kServoShowAngle) == QLatin1StringView("1");
    v.servoAngle = current(Settings::kServoAngle);
    const QStringList keys = Settings::uartBaudKeys();
    for (int i = 0; i < 4; ++i)
        v.bauds[std::size_t(i)] = exactRate(i + 1, current(keys.at(i)));
    v.buzzerDisabled = current(Settings::kFMQ) == QLatin1StringView("0");
    v.busServoSection = busServoSectionShown(boardtype);
    v.usbToUart = usbToUartOffered(firmwareversion);
    return v;
}

std::optional<Refusal> check(const HostOptions &options)
{
    if (const auto delay = wholeNumber(options.delaySend); !delay || *delay < 10 || *delay > 500)
        return Refusal{Box::Numdelaytime, Notice{QStringLiteral("TsvFormOptions.DelaySendInvalid"), {}, 3}};
    if (const auto angle = wholeNumber(options.servoAngle);
        !angle || (*angle != 180 && *angle != 270 && *angle != 360))
        return Refusal{Box::Servoangle, Notice{QStringLiteral("TsvFormOptions.ServoAngleInvalid"), {}, 3}};
    return std::nullopt;
}

QList<QPair<QString, QString>> closingValues(const HostOptions &options, const std::array<QString, 4> &bauds)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QList<QPair<QString, QString>> values = {
        {Settings::kDelaySendTime, QString::number(options.delaySend.trimmed().toInt())},
        {Settings::kDonotTipAGF, flag(options.donotTipAgf)},
        {Settings::kFMQ, flag(!options.buzzerDisabled)},
        {Settings::kServoAngle, QString::number(options.servoAngle.trimmed().toInt())},
        {Settings::kServoShowAngle, flag(options.showAngle)},
    };
    const QStringList keys = Settings::uartBaudKeys();
    for (int i = 0; i < 4; ++i)
        values.append({keys.at(i), bauds[std::size_t(i)]});
    return values;
}

} // namespace OptionsRules
