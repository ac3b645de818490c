#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The board's named files. Kept in memory, or, after open(), in a folder with one file per
// board file (written through, atomically), so that tests can look at what the board holds.
//
// Names are the bytes the host sent (the board's code page, GBK). Every operation checks the
// name first: a name that could reach outside the folder or that the folder cannot hold
// exactly is refused, in memory too, so both modes behave alike.
class BoardStorage
{
public:
    struct FileInfo {
        QByteArray name;
        qint64 size = 0;
        bool operator==(const FileInfo &) const = default;
    };

    // The board's settings file: always there after start; protected from renaming.
    static const QByteArray kConfName;
    static constexpr qsizetype kMaxNameLength = 64;
    // A board has little storage; this also bounds what a runaway host can make us hold.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    BoardStorage();

    // Uses dir (created if missing); its regular files become the board's files, and "conf"
    // is created there when missing. Files whose names would be refused are left out.
    bool open(const QString &dir, QString *error);
    const QString &folder() const { return m_dir; }

    // Empty; "/", "\", "..", "." alone, control bytes; too long; not valid GBK.
    static bool isValidName(QByteArrayView name);

    bool contains(const QByteArray &name) const { return m_files.contains(name); }
    std::optional<QByteArray> read(const QByteArray &name) const;
    // In natural order ("2.txt" before "10.txt").
    QList<FileInfo> files() const;
    // The name a list download gets: "<n>.txt", n the smallest free number from 1.
    QByteArray nextListName() const;

    // All of them fail with a reason in *error and change nothing on a refused name, a
    // missing source, an existing target or a failing disk.
    bool write(const QByteArray &name, const QByteArray &content, QString *error);
    bool remove(const QByteArray &name, QString *error);
    bool rename(const QByteArray &from, const QByteArray &to, QString *error);
    // Erases every file but "conf".
    bool format(QString *error);


private:
    bool checkName(const QByteArray &name, QString *error) const;
    QString pathFor(const QByteArray &name) const;

    QMap<QByteArray, QByteArray> m_files;
    QString m_dir; // empty: in memory only
};
