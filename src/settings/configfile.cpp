#include "configfile.h"

#include "link/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <SimpleIni.h>

namespace {

struct Loaded
{
    ConfigFile::Problem problem = ConfigFile::Problem::None; // None, Unreadable, TooLarge or Binary
    QString reason;
};

bool isDamaged(ConfigFile::Problem problem)
{
    return problem == ConfigFile::Problem::TooLarge || problem == ConfigFile::Problem::Binary;
}

// As a user's text file reads, except that a file cut inside its last UTF-8 character
// still reads as UTF-8 rather than as GBK mojibake that the next save would keep.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8); // stateful: a cut last character waits unreported
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? TextCodec::decodeUserText(bytes) : text;
}

// A settings text holds no control characters but tabs and line breaks. Each other one
// becomes a line break, so that the lines around it still read (SimpleIni would stop
// at a NUL) and no control character goes into the file written from what parsed.
bool breakAtControls(QString &text)
{
    bool found = false;
    for (QChar &c : text) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
            c = u'\n';
            found = true;
        }
    }
    return found;
}

// Loads the file into ini; the file may be UTF-8 (ours) or GBK (written by other tools).
Loaded load(const QString &path, CSimpleIniA &ini)
{
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    Loaded loaded;
    const QFileInfo info(path);
    if (!info.exists())
        return loaded;
    // A folder is no settings file, and a pipe would keep the start waiting for a writer.
    if (!info.isFile()) {
        loaded.problem = ConfigFile::Problem::Unreadable;
        loaded.reason = info.isDir() ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
        return loaded;
    }
    if (info.size() > ConfigFile::kMaxBytes) {
        loaded.problem = ConfigFile::Problem::TooLarge;
        return loaded;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        loaded.problem = ConfigFile::Problem::Unreadable;
        loaded.reason = f.errorString();
        return loaded;
    }
    // Bounded even if the file grew since it was measured.
    const QByteArray bytes = f.read(ConfigFile::kMaxBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        loaded.problem = ConfigFile::Problem::Unreadable;
        loaded.reason = f.errorString();
        return loaded;
    }
    if (bytes.size() > ConfigFile::kMaxBytes) {
        loaded.problem = ConfigFile::Problem::TooLarge;
        return loaded;
    }
    QString text = decode(bytes);
    if (breakAtControls(text))
        loaded.problem = ConfigFile::Problem::Binary;
    const QByteArray utf8 = text.toUtf8();
    ini.LoadData(utf8.constData(), size_t(utf8.size()));
    return loaded;
}

// The first free name beside path for keeping a damaged file; an earlier one is never
// replaced.
QString keptAsidePath(const QString &path)
{
    const QString base = path + QStringLiteral(".damaged");
    QString candidate = base;
    for (int n = 1; n < 100 && (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()); ++n)
        candidate = base + u'.' + QString::number(n);
    return candidate;
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

struct ConfigFile::Snapshot
{
    CSimpleIniA ini;
    Problem problem = Problem::None;
    bool current = true; // false once the file was written
};

ConfigFile::ConfigFile(QString path)
    : m_path(std::move(path))
{
}

ConfigFile::~ConfigFile() = default;

// A copy reads on its own: a batch belongs to the object it was begun on.
ConfigFile::ConfigFile(const ConfigFile &other)
    : m_path(other.m_path)
{
}

ConfigFile &ConfigFile::operator=(const ConfigFile &other)
{
    m_path = other.m_path;
    m_snapshot.reset();
    return *this;
}

ConfigFile::ReadBatch::ReadBatch(const ConfigFile &file)
    : m_file(file)
{
    if (m_file.m_snapshot)
        return;
    m_file.m_snapshot = std::make_unique<Snapshot>();
    m_file.m_snapshot->problem = load(m_file.m_path, m_file.m_snapshot->ini).problem;
    m_began = true;
}

ConfigFile::ReadBatch::~ReadBatch()
{
    if (m_began)
        m_file.m_snapshot.reset();
}

bool ConfigFile::exists() const
{
    return QFile::exists(m_path);
}

QString ConfigFile::value(const QString &key, const QString &fallback) const
{
    CSimpleIniA read;
    const CSimpleIniA *ini = &read;
    if (m_snapshot && m_snapshot->current) {
        if (m_snapshot->problem == Problem::Unreadable)
            return fallback;
        ini = &m_snapshot->ini;
    } else if (load(m_path, read).problem == Problem::Unreadable) {
        return fallback;
    }
    const QByteArray section = QString(kSection).toUtf8();
    const char *v = ini->GetValue(section.constData(), key.toUtf8().constData(), nullptr);
    return v ? QString::fromUtf8(v) : fallback;
}

bool ConfigFile::setValue(const QString &key, const QString &value, QString *error) const
{
    return setValues({{key, value}}, error);
}

bool ConfigFile::setValues(const QList<QPair<QString, QString>> &values, QString *error) const
{
    if (m_snapshot)
        m_snapshot->current = false;
    CSimpleIniA ini;
    const Loaded loaded = load(m_path, ini);
    // Writing now would drop every key the file holds.
    if (loaded.problem == Problem::Unreadable)
        return fail(error, QStringLiteral("it cannot be read (%1) and is left as it is").arg(loaded.reason));
    const QByteArray section = QString(kSection).toUtf8();
    for (const auto &[key, value] : values) {
        // Line breaks would split the value into a second, bogus row.
        QString flat = value;
        flat.replace(u'\r', u' ').replace(u'\n', u' ');
        ini.SetValue(section.constData(), key.toUtf8().constData(), flat.toUtf8().constData());
    }

    std::string text;
    ini.Save(text, false);

    if (isReadOnly(m_path))
        return fail(error, QStringLiteral("the file is read-only"));
    if (isDamaged(loaded.problem)) {
        // The new file holds what parsed; the damaged one stays whole beside it.
        const QString aside = keptAsidePath(m_path);
        QFile damaged(m_path);
        if (!damaged.rename(aside))
            return fail(error,
                        QStringLiteral("the damaged file could not be kept as %1: %2").arg(aside, damaged.errorString()));
    }
    return replaceFile(m_path, QByteArray(text.data(), qsizetype(text.size())), error);
}

ConfigFile::Health ConfigFile::health() const
{
    CSimpleIniA ini;
    const Loaded loaded = load(m_path, ini);
    Health h{loaded.problem, loaded.reason, {}};
    const QFileInfo folder(QFileInfo(m_path).absolutePath());
    const bool folderWritable = folder.isDir() && folder.isWritable();
    const bool readOnly = isReadOnly(m_path);
    if (isDamaged(h.problem) && folderWritable && !readOnly)
        h.keptAs = keptAsidePath(m_path);
    if (h.problem == Problem::None && readOnly)
        h.problem = Problem::ReadOnly;
    if (h.problem == Problem::None && !folderWritable)
        h.problem = Problem::FolderUnwritable;
    return h;
}

bool ConfigFile::isReadOnly(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

bool ConfigFile::replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile would rename over a read-only file; the user's lock is respected instead.
    if (isReadOnly(path))
        return fail(error, QStringLiteral("the file is read-only"));
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    return fail(error, out.errorString());
}
