/*
 * Turns ini text into a lookup of translated strings. The constructor fills two hashes, one with
 * the values under lower-case names and one with the keys as written, and the const methods only
 * read them. LangString and designedCaption fetch a raw value first, then cut one language out of
 * it with PickLangText.
 */
#include "texttable.h"

#include <QFile>

#include <SimpleIni.h>

static void initLangResource()
{
    Q_INIT_RESOURCE(lang);
}

const TextTable &TextTable::builtIn()
{
    // The static local is built once, on the first call, even when several threads arrive
    // together.
    static const TextTable table = [] {
        initLangResource();
        QFile f(QStringLiteral(":/lang/lang.ini"));
        const bool opened = f.open(QIODevice::ReadOnly);
        Q_ASSERT_X(opened, "TextTable", "the text table resource is missing");
        Q_UNUSED(opened);
        return TextTable(f.readAll());
    }();
    return table;
}

TextTable::TextTable(const QByteArray &iniText)
{
    CSimpleIniA ini;
    ini.SetUnicode(true);
    ini.LoadData(iniText.constData(), size_t(iniText.size()));

    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto &section : sections) {
        const QString sectionName = QString::fromUtf8(section.pItem);
        auto &rows = m_sections[sectionName.toLower()];
        CSimpleIniA::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        // SimpleIni hands the keys over in its own sort order; sorting by load order makes keys()
        // follow the ini text.
        keys.sort(CSimpleIniA::Entry::LoadOrder());
        for (const auto &key : keys) {
            const QString k = QString::fromUtf8(key.pItem);
            rows.insert(k.toLower(), QString::fromUtf8(ini.GetValue(section.pItem, key.pItem, "")));
            m_keyOrder[sectionName.toLower()] << k;
        }
    }
}

QString TextTable::PickLangText(const QString &value, const QString &language)
{
    int index = 2;
    if (language == QLatin1StringView("zh-CN"))
        index = 0;
    else if (language == QLatin1StringView("zh-TW"))
        index = 1;

    qsizetype from = 0;
    // Skips one closed text per step. For English in "A~!@#$B~!@#$C~!@#$", from goes 0, 6, 12; the
    // next delimiter is at 13, so "C" is returned.
    for (int i = 0; i < index; ++i) {
        const qsizetype d = value.indexOf(kDelimiter, from);
        if (d < 0)
            return {};
        from = d + kDelimiter.size();
    }
    const qsizetype end = value.indexOf(kDelimiter, from);
    return end < 0 ? QString() : value.mid(from, end - from);
}

bool TextTable::contains(QLatin1StringView section, const QString &key) const
{
    const auto s = m_sections.constFind(QString(section).toLower());
    return s != m_sections.constEnd() && s->contains(key.toLower());
}

QString TextTable::raw(QLatin1StringView section, const QString &key, const QString &fallback) const
{
    const auto s = m_sections.constFind(QString(section).toLower());
    if (s == m_sections.constEnd())
        return fallback;
    return s->value(key.toLower(), fallback);
}

QStringList TextTable::keys(QLatin1StringView section) const
{
    return m_keyOrder.value(QString(section).toLower());
}

QString TextTable::LangString(const QString &key, const QString &language) const
{
    return PickLangText(raw(kStrings, key), language);
}

QString TextTable::designedCaption(const QString &key, const QString &fallback)
{
    const QString text = PickLangText(builtIn().raw(kOther, key), QStringLiteral("zh-CN"));
    // An empty or unclosed first text also gives the fallback, just as a missing row does.
    return text.isEmpty() ? fallback : text;
}

QString TextTable::filled(const QString &text, const QStringList &args)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only one digit is read, so "%10" is the first value followed by "0". With two values,
        // "%3" stays in the text as written.
        if (c == u'%' && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            const qsizetype n = text.at(i + 1).digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
