/*
 * Joins the settings held in memory with those in config.ini. Without a file attached, write
 * returns no notice although nothing is stored, and value answers with the key's default.
 */
#include "settingsaccess.h"

#include "settings/settings.h"

SettingsAccess::SettingsAccess(HeldSettings &held, Settings &file) : m_held(&held), m_file(&file) {}

HeldSettings &SettingsAccess::held() const
{
    static HeldSettings own;
    return m_held ? *m_held : own;
}

std::optional<Notice> SettingsAccess::write(const Values &values) const
{
    if (!m_file || m_file->setValues(values))
        return std::nullopt;
    return Notice{
        QStringLiteral("Tmain.SettingsWriteFailed"), {m_file->file().path(), m_file->lastError()}, 3};
}

QString SettingsAccess::value(const QString &key) const
{
    return m_file ? m_file->value(key) : Settings::defaultValue(key);
}

QStringList SettingsAccess::full(const QStringList &held, const QStringList &keys)
{
    // Surplus entries are cut off too; three held rates against four keys gain the fourth key's
    // default.
    QStringList values = held.mid(0, keys.size());
    while (values.size() < keys.size())
        values << Settings::defaultValue(keys.at(values.size()));
    return values;
}

void SettingsAccess::set(QStringList &held, const QStringList &keys, qsizetype i, const QString &value)
{
    if (i < 0 || i >= keys.size())
        return;
    // Filling up first makes held[i] exist, even for an empty list.
    held = full(held, keys);
    held[i] = value;
}
