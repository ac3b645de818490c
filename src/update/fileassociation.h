#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Registers the action-file type ".kvx" for the current user, the freedesktop way: a
// shared-mime-info type, a desktop entry that opens such a file with this program, the
// program as the type's default in mimeapps.list, then the desktop's databases are
// refreshed in the background. Nothing needs administrator rights.
class FileAssociation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileAssociation)

public:
    static constexpr QLatin1StringView kMimeType{"application/x-korvand-action"};
    static constexpr QLatin1StringView kDesktopId{"korvand.desktop"};
    static constexpr QLatin1StringView kPackageFile{"korvand.xml"};
    static constexpr QLatin1StringView kIconName{"korvand"};

    // The user's XDG folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME); tests point them
    // at a temporary folder.
    struct Folders
    {
        QString dataHome;
        QString configHome;
    };
    static Folders userFolders();

    struct Result
    {
        bool ok = false;
        QString reason; // why: the file and the system's reason
        QString folder; // where it could not be written
    };

    explicit FileAssociation(Folders folders, QObject *parent = nullptr);
    ~FileAssociation() override;

    // Writes the four files for executable, the type described in language; then
    // starts the refresh, which ends with refreshed().
    Result registerForUser(const QString &executable, const QString &language);

    // The program's icon (SVG), built in.
    static QByteArray iconSvg();

    // The file texts, as written.
    static QString mimeXml(const QString &description);
    static QString desktopEntry(const QString &executable);
    // executable as one argument of a desktop entry's Exec key (quoted, escaped);
    // empty when it holds a character no Exec key can carry (a control character).
    static QString execArgument(const QString &executable);

    QString mimePackagePath() const;
    QString desktopEntryPath() const;
    QString mimeAppsPath() const;
    QString iconPath() const;

signals:
    // The databases are refreshed (or their tools are missing).
    void refreshed();

private:
    Result writeMimeApps() const;
    void runNext();

    Folders m_folders;
    QList<QStringList> m_pending; // refresh commands still to run
    std::unique_ptr<QProcess> m_process;
};
