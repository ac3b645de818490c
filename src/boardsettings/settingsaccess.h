#pragma once

#include "notice.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class Settings;
struct HeldSettings;

// How the board settings reach the program's settings values: the copy held in
// memory for the whole run, and config.ini.
class SettingsAccess
{
public:
    using Values = QList<QPair<QString, QString>>;

    SettingsAccess() = default;
    SettingsAccess(std::function<QString(const QString &key)> current,
                   std::function<void(const QString &key, const QString &value)> setCurrent, Settings *file);
    // The values in memory kept in a hash, which must outlive the access.
    static SettingsAccess over(QHash<QString, QString> &values, Settings &file);
    // The window's typed values held for the run, which must outlive the access. Keys
    // that are no held value read from config.ini; setting them changes nothing held.
    static SettingsAccess over(HeldSettings &held, Settings &file);

    // The value in memory; the key's default when it was never loaded.
    QString current(const QString &key) const;
    void setCurrent(const QString &key, const QString &value) const;
    // Writes the values to config.ini in one atomic replacement of the file; a notice
    // naming the file and the reason when that failed.
    std::optional<Notice> write(const Values &values) const;
    // setCurrent for each value, then write.
    std::optional<Notice> store(const Values &values) const;

private:
    std::function<QString(const QString &)> m_current;
    std::function<void(const QString &, const QString &)> m_setCurrent;
    Settings *m_file = nullptr;
};
