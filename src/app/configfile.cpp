/*
 * Reads and writes the one section of an INI file through SimpleIni. Each call loads the file into
 * a fresh ini object, so no content is cached between calls. A write loads the old content,
 * changes the given keys in it and saves the whole through QSaveFile, which is how other keys
 * survive.
 */
#include "configfile.h"

#include "link/textcodec.h"

#include <QFile>
#include <QSaveFile>

#include <SimpleIni.h>

namespace {

// Loads the file into ini; the file may be UTF-8 (ours) or GBK (written by other tools).
bool load(const QString &path, CSimpleIniA &ini)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray utf8 = TextCodec::decodeUserText(f.readAll()).toUtf8();
    // SimpleIni reports failures as negative codes; zero and above mean the data was loaded.
    return ini.LoadData(utf8.constData(), size_t(utf8.size())) >= 0;
}

} // namespace

ConfigFile::ConfigFile(QString path)
    : m_path(std::move(path))
{
}

bool ConfigFile::exists() const
{
    return QFile::exists(m_path);
}

QString ConfigFile::value(const QString &key, const QString &fallback) const
{
    CSimpleIniA ini;
    if (!load(m_path, ini))
        return fallback;
    const QByteArray section = QString(kSection).toUtf8();
    // A null default tells a missing key from an empty one: "Lang=" gives an empty string, not the
    // fallback. The pointer belongs to ini, so the text is copied before ini goes away.
    const char *v = ini.GetValue(section.constData(), key.toUtf8().constData(), nullptr);
    return v ? QString::fromUtf8(v) : fallback;
}

bool ConfigFile::setValue(const QString &key, const QString &value, QString *error) const
{
    return setValues({{key, value}}, error);
}

bool ConfigFile::setValues(const QList<QPair<QString, QString>> &values, QString *error) const
{
    CSimpleIniA ini;
    load(m_path, ini);
    const QByteArray section = QString(kSection).toUtf8();
    for (const auto &[key, value] : values) {
        // Line breaks would split the value into a second, bogus row.
        QString flat = value;
        flat.replace(u'\r', u' ').replace(u'\n', u' ');
        ini.SetValue(section.constData(), key.toUtf8().constData(), flat.toUtf8().constData());
    }

    std::string text;
    ini.Save(text, false);

    QSaveFile out(m_path);
    // The order matters: commit, which puts the new file in place, runs only after a complete
    // write.
    if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
