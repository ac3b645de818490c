#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// config.ini: one "[Config]" section. Every read opens the file anew and every write
// is on disk before it returns; the file is replaced atomically, so a crash or a full
// disk leaves the previous file intact. Unknown keys are kept.
//
// A file the program cannot trust is never overwritten: one it cannot read is left
// alone, a read-only one is respected, and a damaged one (too large, binary) is kept
// beside it under a free "config.ini.damaged" name before the first write replaces it.
class ConfigFile
{
public:
    static constexpr QLatin1StringView kSection{"Config"};
    // Far above any real config.ini (a board list of thousands of files stays under
    // 200 KB); a larger file is not read into memory at all.
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;

    explicit ConfigFile(QString path);
    ~ConfigFile();
    ConfigFile(const ConfigFile &other);
    ConfigFile &operator=(const ConfigFile &other);

    // While one lives, reads of the file come from a single reading made when it began
    // rather than from a reading per key: start-up reads a few hundred keys. A write
    // through the file ends it early, so no read misses a write. Batches may nest.
    class ReadBatch
    {
    public:
        explicit ReadBatch(const ConfigFile &file);
        ~ReadBatch();
        ReadBatch(const ReadBatch &) = delete;
        ReadBatch &operator=(const ReadBatch &) = delete;

    private:
        const ConfigFile &m_file;
        bool m_began = false;
    };

    const QString &path() const { return m_path; }
    bool exists() const;

    // The value of key, or fallback when the file or the key is missing, or the file
    // cannot be read. A damaged file gives what parses.
    QString value(const QString &key, const QString &fallback = {}) const;
    // Writes one key. On failure returns false and, when given, a reason in *error.
    bool setValue(const QString &key, const QString &value, QString *error = nullptr) const;
    // Several keys in one replacement of the file.
    bool setValues(const QList<QPair<QString, QString>> &values, QString *error = nullptr) const;

    // What keeps the file from being read or saved, worst first; for the report at start.
    enum class Problem
    {
        None,
        Unreadable,       // cannot be opened or read: left as it is, never written
        TooLarge,         // over kMaxBytes: not read, kept aside at the first write
        Binary,           // holds control bytes: what parses is used; kept aside likewise
        ReadOnly,         // read, never replaced
        FolderUnwritable, // read if there, but nothing can be saved
    };
    struct Health
    {
        Problem problem = Problem::None;
        QString reason; // the system's words for Unreadable
        QString keptAs; // where a damaged file goes at the first write
    };
    Health health() const;

    // Replaces path with bytes atomically; refuses a read-only file. False with the
    // reason when nothing was written.
    static bool replaceFile(const QString &path, const QByteArray &bytes, QString *error);
    // Read-only by its permissions: the owner's write bit is off, or this user may not
    // write it. Checked by bits as well, since root may write anything.
    static bool isReadOnly(const QString &path);

private:
    struct Snapshot;

    QString m_path;
    mutable std::unique_ptr<Snapshot> m_snapshot; // set while a read batch lives
};
