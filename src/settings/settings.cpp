/*
 * Gives typed access to config.ini. A read fetches the key's text through m_file, falls back to
 * the built-in table of defaults, and is converted on the spot; a write goes through m_file and
 * leaves the reason for a failure in m_lastError. No setting is cached here, so what another
 * object wrote to the file is seen at the next read, unless a read batch is alive. loadSetups
 * carries the channel setups on to a MotionGate, and held gathers another group of settings into
 * one object.
 */
#include "settings.h"

#include "link/protocol.h"

#include "panel/panellayouts.h"

#include <QFileInfo>
#include <QHash>

// These are the names as they stand in users' files. Renaming one leaves the saved value behind
// under the old name, and reads then give the default.
const QString Settings::kLang = QStringLiteral("Lang");
const QString Settings::kDelaySendTime = QStringLiteral("DelaySendTime");
const QString Settings::kTcpHost = QStringLiteral("TcpHost");
const QString Settings::kTcpPort = QStringLiteral("TcpPort");
const QString Settings::kCom = QStringLiteral("COM");
const QString Settings::kBaud = QStringLiteral("Baud");
const QString Settings::kImageUrl = QStringLiteral("ImageUrl");
const QString Settings::k3dofPitch = QStringLiteral("3DOF_Pitch");
const QString Settings::k3dofRoll = QStringLiteral("3DOF_Roll");
const QString Settings::k3dofWu = QStringLiteral("3DOF_wu");
const QString Settings::kDonotTipAGF = QStringLiteral("DonotTipAGF");
const QString Settings::kFMQ = QStringLiteral("FMQ");
const QString Settings::kServoAngle = QStringLiteral("ServoAngle");
const QString Settings::kServoShowAngle = QStringLiteral("ServoShowAngle");
const QString Settings::kServoMode = QStringLiteral("ServoMode");
const QString Settings::kFileList = QStringLiteral("FileList");
const QString Settings::kServoSet = QStringLiteral("ServoSet");
const QString Settings::kReferPosition = QStringLiteral("ReferPosition");
const QString Settings::kSplitterSizes = QStringLiteral("SplitterSizes");
const QString Settings::kLastFolder = QStringLiteral("LastFolder");
const QString Settings::kCommandSplitterSizes = QStringLiteral("CommandSplitterSizes");
const QString Settings::kSoftHelpUrl = QStringLiteral("SoftHelpUrl");
const QString Settings::kHardHelpUrl = QStringLiteral("HardHelpUrl");
const QString Settings::kHomePageUrl = QStringLiteral("HomePageUrl");
const QString Settings::kUpdateUrl = QStringLiteral("UpdateUrl");
const QString Settings::kUpdatePublicKey = QStringLiteral("UpdatePublicKey");
const QString Settings::kSoftStart = QStringLiteral("SoftStart");

namespace {

// One group per channel, each at 1500, joined without a separator.
QString defaultReferPosition()
{
    QString s;
    for (int n = 1; n <= Protocol::kChannels; ++n)
        s += Protocol::servoGroup(n, 1500);
    return s;
}

// Built once, at the first call, and constant afterwards. Keys are stored in lower case and must
// be looked up that way, because config.ini's keys are matched without regard to case. A key with
// no entry, such as a channel's name or colour, defaults to an empty text.
const QHash<QString, QString> &defaults()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t{
            {Settings::kLang.toLower(), QStringLiteral("zh-CN")},
            {Settings::kDelaySendTime.toLower(), QStringLiteral("10")},
            {Settings::kTcpHost.toLower(), QStringLiteral("192.168.4.1")},
            {Settings::kTcpPort.toLower(), QStringLiteral("6000")},
            {Settings::kCom.toLower(), QStringLiteral("COM1")},
            {Settings::kBaud.toLower(), QStringLiteral("9600")},
            {Settings::kImageUrl.toLower(), QStringLiteral("Null")},
            {Settings::k3dofPitch.toLower(), QStringLiteral("0")},
            {Settings::k3dofRoll.toLower(), QStringLiteral("0")},
            {Settings::k3dofWu.toLower(), QStringLiteral("0")},
            {Settings::kDonotTipAGF.toLower(), QStringLiteral("0")},
            {Settings::kFMQ.toLower(), QStringLiteral("1")},
            {Settings::kServoAngle.toLower(), QStringLiteral("180")},
            {Settings::kServoShowAngle.toLower(), QStringLiteral("0")},
            {Settings::kFileList.toLower(), QString()},
            {Settings::kServoSet.toLower(), PanelLayouts::grid()},
            {Settings::kReferPosition.toLower(), defaultReferPosition()},
            {Settings::kLastFolder.toLower(), QString()},
            {Settings::kSoftHelpUrl.toLower(), QStringLiteral("https://www.meridax.example/down/help/korvand-software.html")},
            {Settings::kHardHelpUrl.toLower(), QStringLiteral("https://www.meridax.example/down/help/korvand-hardware.html")},
            {Settings::kHomePageUrl.toLower(), QStringLiteral("https://www.meridax.example/")},
            {Settings::kUpdateUrl.toLower(), QStringLiteral("https://www.meridax.example/down/Update.ini")},
            // The public half of the maker's update signing key; the private half is
            // kept by the maintainer, never in this tree.
            {Settings::kUpdatePublicKey.toLower(), QStringLiteral("uelIDjvBfBBl8g9YCJDZE3HRuBZSYCJ4/x003+G3qrg=")},
        };
        const QStringList bauds = Settings::uartBaudKeys();
        // Index 3 is Baud4, which gets 256000; Baud1 to Baud3 get 9600. Reordering uartBaudKeys
        // would move that default to another key.
        for (int i = 0; i < bauds.size(); ++i)
            t.insert(bauds[i].toLower(), i == 3 ? QStringLiteral("256000") : QStringLiteral("9600"));
        t.insert(Settings::kSoftStart.toLower(), QString::number(MotionGate::kSoftStartDefault));
        for (int n = 1; n <= Protocol::kChannels; ++n) {
            // Defaults are kept as text in the same form the setters write, so they pass through
            // the same parsing as stored values.
            t.insert(Settings::limitsKey(n).toLower(), PulseLimits::rangeText({}));
            t.insert(Settings::trimKey(n).toLower(), QStringLiteral("0"));
            t.insert(Settings::speedKey(n).toLower(), QStringLiteral("0"));
        }
        for (const QString &k : Settings::ps2Keys() + Settings::nrfKeys())
            t.insert(k.toLower(), Protocol::defaultKeyCommand());
        return t;
    }();
    return table;
}

} // namespace

Settings::Settings(QString configPath)
    : m_file(std::move(configPath))
{
}

// Channel 7 gives "Servo7.Color", without padding. Unlike the four keys below, this one is not
// part of a RobotProfile.
QString Settings::colorKey(int channel)
{
    return QStringLiteral("Servo%1.Color").arg(channel);
}

QString Settings::limitsKey(int channel)
{
    return QStringLiteral("Servo%1.Limits").arg(channel);
}

QString Settings::trimKey(int channel)
{
    return QStringLiteral("Servo%1.Trim").arg(channel);
}

QString Settings::speedKey(int channel)
{
    return QStringLiteral("Servo%1.Speed").arg(channel);
}

QString Settings::nameKey(int channel)
{
    return QStringLiteral("Servo%1.Name").arg(channel);
}

// A stored text that does not parse gives the default range, just as a missing key does.
PulseLimits::Range Settings::limits(int channel) const
{
    return PulseLimits::parseRange(value(limitsKey(channel))).value_or(PulseLimits::Range{});
}

bool Settings::setLimits(int channel, PulseLimits::Range range)
{
    return setValue(limitsKey(channel), PulseLimits::rangeText(range));
}

// Exactly two sizes or none: "320,480" gives 320 and 480, while "320", "320,0" and "320,x" give an
// empty list. An unset key splits into one empty part and so gives an empty list too; callers must
// be ready for that.
QList<int> Settings::splitterSizes(const QString &key) const
{
    const QStringList parts = value(key).split(QLatin1Char(','));
    if (parts.size() != 2)
        return {};
    QList<int> sizes;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // Anything a screen could not show is a damaged value, not a wish.
        if (!ok || n <= 0 || n > 100'000)
            return {};
        sizes << n;
    }
    return sizes;
}

// A folder that has since been deleted or unmounted reads as empty, as if none had been
// remembered.
QString Settings::lastFolder() const
{
    const QString folder = value(kLastFolder);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

bool Settings::setLastFolderOf(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    // The first true condition ends the chain: an empty path is ignored and an unchanged folder
    // costs no rewrite of the file, both reported as success. Otherwise the result is that of the
    // write.
    return filePath.isEmpty() || folder == value(kLastFolder) || setValue(kLastFolder, folder);
}

// The number of sizes is not checked here, but splitterSizes reads back only a list of two.
bool Settings::setSplitterSizes(const QList<int> &sizes, const QString &key)
{
    QStringList parts;
    for (int n : sizes)
        parts << QString::number(n);
    return setValue(key, parts.join(QLatin1Char(',')));
}

// Trim and speed that are not whole numbers become 0, since toInt returns 0 on failure, and 0 is
// also their default. The result passes through held() here as it does before a save, so a
// hand-edited file is treated like a value set in the program.
ChannelSetup Settings::channelSetup(int channel) const
{
    ChannelSetup setup;
    setup.limits = limits(channel);
    setup.trim = value(trimKey(channel)).trimmed().toInt();
    setup.speed = value(speedKey(channel)).trimmed().toInt();
    setup.name = value(nameKey(channel)).trimmed();
    return setup.held();
}

bool Settings::setChannelSetup(int channel, const ChannelSetup &given)
{
    const ChannelSetup setup = given.held();
    // All four keys go in one replacement of the file, so a crash cannot leave a new trim beside
    // old limits.
    return setValues({{limitsKey(channel), PulseLimits::rangeText(setup.limits)},
                      {trimKey(channel), QString::number(setup.trim)},
                      {speedKey(channel), QString::number(setup.speed)},
                      {nameKey(channel), setup.name}});
}

// Zero is a valid setting and is kept. A negative or unreadable value gives the default, while one
// that is too large is cut to kSoftStartMost.
int Settings::softStart() const
{
    bool ok = false;
    const int ms = value(kSoftStart).trimmed().toInt(&ok);
    return ok && ms >= 0 ? std::min(ms, MotionGate::kSoftStartMost) : MotionGate::kSoftStartDefault;
}

// Saving a setup does not reach the gate by itself; this call does that. It reads four keys per
// channel and one more, each a fresh reading of the file unless a ConfigFile::ReadBatch is alive.
void Settings::loadSetups(MotionGate &gate) const
{
    for (int n = 1; n <= Protocol::kChannels; ++n)
        gate.setSetup(n, channelSetup(n));
    gate.setSoftStart(softStart());
}

// The order matters: held() fills its ps2 list in this order, and its entries carry no key names.
QStringList Settings::ps2Keys()
{
    return {QStringLiteral("PS2_L_U"), QStringLiteral("PS2_L_D"), QStringLiteral("PS2_L_L"),
            QStringLiteral("PS2_L_R"), QStringLiteral("PS2_L_1"), QStringLiteral("PS2_L_2"),
            QStringLiteral("PS2_R_U"), QStringLiteral("PS2_R_D"), QStringLiteral("PS2_R_L"),
            QStringLiteral("PS2_R_R"), QStringLiteral("PS2_R_1"), QStringLiteral("PS2_R_2")};
}

QStringList Settings::nrfKeys()
{
    QStringList keys;
    // Padded to two digits, from "Nrf24L01" to "Nrf24L12".
    for (int i = 1; i <= 12; ++i)
        keys << QStringLiteral("Nrf24L%1").arg(i, 2, 10, QLatin1Char('0'));
    return keys;
}

QStringList Settings::uartBaudKeys()
{
    return {QStringLiteral("Baud1"), QStringLiteral("Baud2"), QStringLiteral("Baud3"), QStringLiteral("Baud4")};
}

QString Settings::defaultValue(const QString &key)
{
    return defaults().value(key.toLower());
}

// The default stands in only for a missing key or an unreadable file. A key that is present but
// empty gives an empty text.
QString Settings::value(const QString &key) const
{
    return m_file.value(key, defaultValue(key));
}

// Success does not clear an earlier error, so m_lastError describes the latest failure and says
// something about a call only when that call returned false.
bool Settings::remember(bool ok, const QString &error)
{
    if (!ok)
        m_lastError = error;
    return ok;
}

bool Settings::setValue(const QString &key, const QString &value)
{
    QString error;
    const bool ok = m_file.setValue(key, value, &error);
    return remember(ok, error);
}

bool Settings::setValues(const QList<QPair<QString, QString>> &values)
{
    QString error;
    const bool ok = m_file.setValues(values, &error);
    return remember(ok, error);
}

namespace {
// A whole number, or fallback for anything else.
int wholeNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}
} // namespace

// Reads several dozen keys, so a ReadBatch around the call spares as many readings of the file.
// The values are a copy: later writes do not show in it.
HeldSettings Settings::held() const
{
    HeldSettings h;
    // Two fallbacks apply: a missing key takes the table's "10", while a text that is no whole
    // number keeps the initial value from HeldSettings.
    h.DelaySendTime = wholeNumber(value(kDelaySendTime), h.DelaySendTime);
    // For this flag and the next, anything but exactly "0" counts as on, an empty value included.
    h.DonotTipAGF = value(kDonotTipAGF) != QLatin1StringView("0");
    h.FMQ = value(kFMQ) != QLatin1StringView("0");
    // A mode that is not a whole number of a known angle falls back to the default.
    const int angle = wholeNumber(value(kServoAngle), 0);
    if (angle == 180 || angle == 270 || angle == 360)
        h.ServoAngle = angle;
    // The test is the other way round here: only "1" turns it on, so a damaged value reads as off.
    h.ServoShowAngle = value(kServoShowAngle) == QLatin1StringView("1");
    // These three are passed on as text, with no check that they are numbers.
    h.pitch = value(k3dofPitch);
    h.roll = value(k3dofRoll);
    h.tolerance = value(k3dofWu);
    // In the three lists, entry i belongs to key i of the matching key function.
    for (const QString &key : uartBaudKeys())
        h.uartBauds << value(key);
    for (const QString &key : ps2Keys())
        h.ps2 << value(key);
    for (const QString &key : nrfKeys())
        h.nrf << value(key);
    return h;
}
