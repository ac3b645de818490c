#pragma once

#include "notice.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class Settings;
struct HeldSettings;

// How the board settings reach the program's settings values: the typed copy held in
// memory for the whole run, and config.ini.
class SettingsAccess
{
public:
    using Values = QList<QPair<QString, QString>>;

    SettingsAccess() = default;
    // Both must outlive the access.
    SettingsAccess(HeldSettings &held, Settings &file);

    // The values held for the run. An access built without them (no window) works on
    // one scratch set, so nothing it is asked dereferences null.
    HeldSettings &held() const;
    // Writes the values to config.ini in one atomic replacement of the file; a notice
    // naming the file and the reason when that failed.
    std::optional<Notice> write(const Values &values) const;
    // A key of config.ini as it stands now, its default when missing.
    QString value(const QString &key) const;

    // A held key list (rates or key commands) in full: an entry that was never loaded
    // reads as its key's default.
    static QStringList full(const QStringList &held, const QStringList &keys);
    // Sets entry i of a held key list, filling what is missing with defaults.
    static void set(QStringList &held, const QStringList &keys, qsizetype i, const QString &value);

private:
    HeldSettings *m_held = nullptr;
    Settings *m_file = nullptr;
};
