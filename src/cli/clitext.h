#pragma once

#include "cli/climessage.h"

#include <QString>
#include <QStringList>

class Settings;

// The tool's words: every message comes from the program's text table, in the
// language config.ini names, and in English when it names none.
class CliText
{
public:
    explicit CliText(QString language = QStringLiteral("English"))
        : m_language(std::move(language))
    {
    }

    // The language set in config.ini; English when the key is missing, whatever the
    // window's own default.
    static QString languageOf(const Settings &settings);

    const QString &language() const { return m_language; }
    QString operator()(const QString &key, const QStringList &args = {}) const;
    QString operator()(const CliMessage &message) const { return (*this)(message.key, message.args); }

private:
    QString m_language;
};
