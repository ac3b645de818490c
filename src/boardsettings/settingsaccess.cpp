#include "settingsaccess.h"

#include "app/settings.h"

SettingsAccess::SettingsAccess(std::function<QString(const QString &)> current,
                               std::function<void(const QString &, const QString &)> setCurrent,
                               Settings *file)
    : m_current(std::move(current)), m_setCurrent(std::move(setCurrent)), m_file(file)
{
}

SettingsAccess SettingsAccess::over(QHash<QString, QString> &values, Settings &file)
{
    return SettingsAccess(
        [&values](const QString &key) { return values.value(key, Settings::defaultValue(key)); },
        [&values](const QString &key, const QString &value) { values.insert(key, value); }, &file);
}

namespace {
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The held text for key in one of the key lists, or null when key is none of them.
QString *listed(const QStringList &keys, QStringList &values, const QString &key)
{
    qsizetype i = 0;
    while (i < keys.size() && keys.at(i).compare(key, Qt::CaseInsensitive) != 0)
        ++i;
    if (i == keys.size())
        return nullptr;
    while (values.size() <= i)
        values << Settings::defaultValue(keys.at(values.size()));
    return &values[i];
}

QString *heldText(HeldSettings &held, const QString &key)
{
    const auto is = [&key](const QString &k) { return key.compare(k, Qt::CaseInsensitive) == 0; };
    if (is(Settings::k3dofPitch))
        return &held.pitch;
    if (is(Settings::k3dofRoll))
        return &held.roll;
    if (is(Settings::k3dofWu))
        return &held.tolerance;
    if (QString *t = listed(Settings::uartBaudKeys(), held.uartBauds, key))
        return t;
    if (QString *t = listed(Settings::ps2Keys(), held.ps2, key))
        return t;
    return listed(Settings::nrfKeys(), held.nrf, key);
}

// Settings reads flags and numbers the same way when it loads config.ini.
void setHeld(HeldSettings &held, const QString &key, const QString &value)
{
    const auto is = [&key](const QString &k) { return key.compare(k, Qt::CaseInsensitive) == 0; };
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (is(Settings::kDelaySendTime)) {
        if (ok)
            held.DelaySendTime = number;
    } else if (is(Settings::kServoAngle)) {
        if (ok && (number == 180 || number == 270 || number == 360))
            held.ServoAngle = number;
    } else if (is(Settings::kDonotTipAGF)) {
        held.DonotTipAGF = value != QLatin1StringView("0");
    } else if (is(Settings::kFMQ)) {
        held.FMQ = value != QLatin1StringView("0");
    } else if (is(Settings::kServoShowAngle)) {
        held.ServoShowAngle = value == QLatin1StringView("1");
    } else if (QString *text = heldText(held, key)) {
        *text = value;
    }
}

QString readHeld(HeldSettings &held, const Settings &file, const QString &key)
{
    const auto is = [&key](const QString &k) { return key.compare(k, Qt::CaseInsensitive) == 0; };
    if (is(Settings::kDelaySendTime))
        return QString::number(held.DelaySendTime);
    if (is(Settings::kServoAngle))
        return QString::number(held.ServoAngle);
    if (is(Settings::kDonotTipAGF))
        return flag(held.DonotTipAGF);
    if (is(Settings::kFMQ))
        return flag(held.FMQ);
    if (is(Settings::kServoShowAngle))
        return flag(held.ServoShowAngle);
    if (QString *text = heldText(held, key))
        return *text;
    return file.value(key);
}
} // namespace

SettingsAccess SettingsAccess::over(HeldSettings &held, Settings &file)
{
    return SettingsAccess([&held, &file](const QString &key) { return readHeld(held, file, key); },
                          [&held](const QString &key, const QString &value) { setHeld(held, key, value); },
                          &file);
}

QString SettingsAccess::current(const QString &key) const
{
    return m_current ? m_current(key) : Settings::defaultValue(key);
}

void SettingsAccess::setCurrent(const QString &key, const QString &value) const
{
    if (m_setCurrent)
        m_setCurrent(key, value);
}

std::optional<Notice> SettingsAccess::write(const Values &values) const
{
    if (!m_file || m_file->setValues(values))
        return std::nullopt;
    return Notice{
        QStringLiteral("Tmain.SettingsWriteFailed"), {m_file->file().path(), m_file->lastError()}, 3};
}

std::optional<Notice> SettingsAccess::store(const Values &values) const
{
    for (const auto &[key, value] : values)
        setCurrent(key, value);
    return write(values);
}
