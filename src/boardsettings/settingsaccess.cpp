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
