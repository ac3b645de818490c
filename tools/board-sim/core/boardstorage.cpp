/*
 * Keeps the board's files in a map from GBK name to content and, once open() has set a folder,
 * mirrors each change there. Reading and listing use the map alone, so later changes made in the
 * folder by other programs go unseen. Changes check the names first, then touch the disk and last
 * the map, so a failed disk step leaves the map's entry as it was. The settings file is there from
 * construction on; format() spares it and rename() refuses to move it, but remove() accepts it.
 */
#include "boardstorage.h"

#include "boardconf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

const QByteArray BoardStorage::kConfName("conf");

namespace {

// The board's file names are GBK bytes; on disk they are the same text in the local
// encoding. Without a GBK codec Latin-1 keeps every byte.
QString decodeName(const QByteArray &name, bool *ok)
{
    // Stateless makes a name that ends in the middle of a two-byte character an error instead of
    // leaving the half character pending.
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid()) {
        *ok = true;
        return QString::fromLatin1(name);
    }
    const QString text = decoder.decode(name);
    *ok = !decoder.hasError();
    return text;
}

QByteArray encodeName(const QString &text, bool *ok)
{
    QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    if (!encoder.isValid()) {
        *ok = true;
        return text.toLatin1();
    }
    const QByteArray bytes = encoder.encode(text);
    *ok = !encoder.hasError();
    return bytes;
}

// Digit runs compare by value, everything else byte by byte.
bool naturalLess(const QByteArray &a, const QByteArray &b)
{
    // "2.txt" sorts before "10.txt", as the run "2" is shorter than "10".
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ie = i;
            qsizetype je = j;
            while (ie < a.size() && isDigit(a[ie]))
                ++ie;
            while (je < b.size() && isDigit(b[je]))
                ++je;
            // Compare without leading zeros: longer means larger, then digit by digit.
            QByteArrayView da = QByteArrayView(a).sliced(i, ie - i);
            QByteArrayView db = QByteArrayView(b).sliced(j, je - j);
            // The last digit stays, so "0" and "00" both compare as "0".
            while (da.size() > 1 && da.front() == '0')
                da = da.sliced(1);
            while (db.size() > 1 && db.front() == '0')
                db = db.sliced(1);
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            i = ie;
            j = je;
            continue;
        }
        // Compared unsigned, so bytes from 0x80 up sort after ASCII.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Names that differ only in leading zeros get here, such as "01.txt" and "1.txt". The plain
    // byte order still separates them, so the sorted list has one fixed order.
    return a < b;
}

QByteArray readAll(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? file.readAll() : QByteArray();
}

} // namespace

BoardStorage::BoardStorage()
{
    m_files.insert(kConfName, BoardConf::defaults());
}

bool BoardStorage::isValidName(QByteArrayView name)
{
    // The name becomes part of a path in pathFor(), so separators and dot names must not pass.
    // ".." is refused anywhere, even in "a..b".
    if (name.isEmpty() || name.size() > kMaxNameLength || name == "." || name.contains("..")
        || name.contains('/') || name.contains('\\'))
        return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    // The folder must hold the name exactly: it has to survive the trip to text and back.
    bool ok = false;
    const QByteArray bytes = name.toByteArray();
    const QString text = decodeName(bytes, &ok);
    if (!ok || text.contains(u'/') || text.contains(u'\\'))
        return false;
    // The call on the left sets ok before the right side reads it, so the order of the two
    // operands matters.
    return encodeName(text, &ok) == bytes && ok;
}

bool BoardStorage::open(const QString &dir, QString *error)
{
    QDir folder(dir);
    if (!folder.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create the storage folder %1").arg(dir);
        return false;
    }
    // Collected apart from m_files: if a file cannot be read, the storage keeps its former folder
    // and content.
    QMap<QByteArray, QByteArray> files;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries) {
        bool ok = false;
        const QByteArray name = encodeName(entry.fileName(), &ok);
        // Files that the board could not hold are passed over without an error. They stay in the
        // folder but are not listed, and format() does not delete them.
        if (!ok || !isValidName(name) || entry.size() > kMaxFileSize)
            continue;
        const QByteArray content = readAll(entry.filePath(), &ok);
        if (!ok) {
            *error = QStringLiteral("cannot read %1").arg(entry.filePath());
            return false;
        }
        files.insert(name, content);
    }
    // Must be set before the write() below, which goes to the disk only when m_dir is not empty.
    m_dir = folder.absolutePath();
    m_files = files;
    if (!m_files.contains(kConfName))
        return write(kConfName, BoardConf::defaults(), error);
    return true;
}

std::optional<QByteArray> BoardStorage::read(const QByteArray &name) const
{
    const auto it = m_files.constFind(name);
    if (it == m_files.cend())
        return std::nullopt;
    return *it;
}

QList<BoardStorage::FileInfo> BoardStorage::files() const
{
    QList<FileInfo> list;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        list.append({it.key(), it.value().size()});
    // The map yields byte order, with "10.txt" before "2.txt"; the list needs the numeric order.
    std::sort(list.begin(), list.end(),
              [](const FileInfo &a, const FileInfo &b) { return naturalLess(a.name, b.name); });
    return list;
}

QByteArray BoardStorage::nextListName() const
{
    // Takes the lowest free number, so gaps are filled: with 1.txt and 3.txt present the result is
    // 2.txt.
    for (int n = 1;; ++n) {
        const QByteArray name = QByteArray::number(n) + ".txt";
        if (!m_files.contains(name))
            return name;
    }
}

bool BoardStorage::checkName(const QByteArray &name, QString *error) const
{
    if (isValidName(name))
        return true;
    *error = QStringLiteral("refused file name");
    return false;
}

QString BoardStorage::pathFor(const QByteArray &name) const
{
    bool ok = false;
    // ok is not looked at: the callers have passed the name through checkName(), which includes
    // this decoding.
    return QDir(m_dir).filePath(decodeName(name, &ok));
}

bool BoardStorage::write(const QByteArray &name, const QByteArray &content, QString *error)
{
    if (!checkName(name, error))
        return false;
    if (content.size() > kMaxFileSize) {
        *error = QStringLiteral("file too large");
        return false;
    }
    if (!m_dir.isEmpty()) {
        // QSaveFile replaces the target only on commit(), so a write that fails halfway leaves the
        // former file intact.
        QSaveFile file(pathFor(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
            *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    m_files.insert(name, content);
    return true;
}

bool BoardStorage::remove(const QByteArray &name, QString *error)
{
    if (!checkName(name, error))
        return false;
    if (!m_files.contains(name)) {
        *error = QStringLiteral("no such file");
        return false;
    }
    if (!m_dir.isEmpty()) {
        QFile file(pathFor(name));
        // A file already gone from the folder counts as deleted, so its map entry can still be
        // removed.
        if (file.exists() && !file.remove()) {
            *error = QStringLiteral("cannot delete %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    m_files.remove(name);
    return true;
}

bool BoardStorage::rename(const QByteArray &from, const QByteArray &to, QString *error)
{
    if (!checkName(from, error) || !checkName(to, error))
        return false;
    if (!m_files.contains(from)) {
        *error = QStringLiteral("no such file");
        return false;
    }
    // Has to come before the tests below, which would refuse a file renamed to its own name
    // because that name is taken.
    if (from == to)
        return true;
    if (from == kConfName || to == kConfName) {
        *error = QStringLiteral("the settings file keeps its name");
        return false;
    }
    if (m_files.contains(to)) {
        *error = QStringLiteral("a file of the new name exists");
        return false;
    }
    if (!m_dir.isEmpty()) {
        QFile file(pathFor(from));
        // QFile::rename() does not overwrite, so a file in the folder that the map does not list
        // also makes this fail.
        if (!file.rename(pathFor(to))) {
            *error = QStringLiteral("cannot rename %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    m_files.insert(to, m_files.take(from));
    return true;
}

bool BoardStorage::format(QString *error)
{
    // Works on a copy of the keys, since remove() changes m_files during the loop. The first
    // failure stops it, and files removed up to then stay removed.
    const QList<QByteArray> names = m_files.keys();
    for (const QByteArray &name : names) {
        if (name != kConfName && !remove(name, error))
            return false;
    }
    return true;
}
