#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The built-in table of every shown text in three languages. Each value holds the
// Simplified Chinese, Traditional Chinese and English text, each closed by "~!@#$".
class TextTable
{
public:
    static constexpr QLatin1StringView kDelimiter{"~!@#$"};
    static constexpr QLatin1StringView kOther{"Other"};
    static constexpr QLatin1StringView kStrings{"Strings"};

    // The table embedded in the executable, parsed on first use and kept.
    static const TextTable &builtIn();

    explicit TextTable(const QByteArray &iniText);

    // The current language's text of a raw value: "zh-CN" the first, "zh-TW" the
    // second, anything else the third; empty when its closing delimiter is missing.
    static QString PickLangText(const QString &value, const QString &language);

    // The windows are designed in Simplified Chinese: the caption of a [Other] row such
    // as "Tmain.btnaddcmd.Text" in that language, or fallback without a row.
    static QString designedCaption(const QString &key, const QString &fallback);

    bool contains(QLatin1StringView section, const QString &key) const;
    // The raw value of a row (keys match in any letter case), or fallback.
    QString raw(QLatin1StringView section, const QString &key, const QString &fallback = {}) const;
    QStringList keys(QLatin1StringView section) const;

    // A message of [Strings] in the given language; empty when the row is missing.
    QString LangString(const QString &key, const QString &language) const;

    // The text with %1, %2 … replaced by the values in one pass, so a value that holds
    // "%2" itself stays as it is.
    static QString filled(const QString &text, const QStringList &args);

private:
    QHash<QString, QHash<QString, QString>> m_sections; // lower-case section -> lower-case key -> value
    QHash<QString, QStringList> m_keyOrder;             // keys as written
};
