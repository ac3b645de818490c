#pragma once

#include <QList>
#include <QPair>
#include <QString>

// config.ini: one "[Config]" section. Every read opens the file anew and every write
// is on disk before it returns; the file is replaced atomically, so a crash or a full
// disk leaves the previous file intact. Unknown keys are kept.
class ConfigFile
{
public:
    static constexpr QLatin1StringView kSection{"Config"};

    explicit ConfigFile(QString path);

    const QString &path() const { return m_path; }
    bool exists() const;

    // The value of key, or fallback when the file or the key is missing.
    QString value(const QString &key, const QString &fallback = {}) const;
    // Writes one key. On failure returns false and, when given, a reason in *error.
    bool setValue(const QString &key, const QString &value, QString *error = nullptr) const;
    // Several keys in one replacement of the file.
    bool setValues(const QList<QPair<QString, QString>> &values, QString *error = nullptr) const;

private:
    QString m_path;
};
