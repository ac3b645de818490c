/*
 * Finds the wording for a message key in the chosen language, then in English, and fills in its
 * arguments.
 */
#include "clitext.h"

#include "settings/settings.h"
#include "ui/texttable.h"

QString CliText::languageOf(const Settings &settings)
{
    const QString set = settings.file().value(Settings::kLang);
    return set.isEmpty() ? QStringLiteral("English") : set;
}

QString CliText::operator()(const QString &key, const QStringList &args) const
{
    QString text = TextTable::builtIn().LangString(key, m_language);
    // A row missing in one language still says something.
    if (text.isEmpty())
        text = TextTable::builtIn().LangString(key, QStringLiteral("English"));
    // A key without any row is shown as it is, so the message is never blank.
    if (text.isEmpty())
        text = key;
    return TextTable::filled(text, args);
}
