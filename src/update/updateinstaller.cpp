/*
 * Replaces a program's file with a downloaded one by renaming. filesFor puts the temporary and
 * backup names beside the executable, so the renames stay in one folder. InstallUpdate prepares
 * the new file, clears an old backup, moves the program aside and moves the new file in, undoing
 * the move if that last step fails. Reasons for failure travel back as text, an empty one meaning
 * success.
 */
#include "updateinstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace UpdateInstaller {

namespace {

QString describe(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

QFileDevice::Permissions executablePermissions(const QString &model)
{
    QFileDevice::Permissions p = QFileInfo::exists(model)
                                     ? QFile::permissions(model)
                                     : QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Whoever may read the file may also run it: 0644 becomes 0755 and 0640 becomes 0750.
    p |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (p & QFileDevice::ReadGroup)
        p |= QFileDevice::ExeGroup;
    if (p & QFileDevice::ReadOther)
        p |= QFileDevice::ExeOther;
    return p;
}

} // namespace

QString renameFile(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return {};
    return describe(from, qt_error_string(errno));
}

TFileInfo filesFor(const QString &executable, const QString &url)
{
    TFileInfo f;
    f.FileURL = url;
    f.FileName = executable;
    f.TempFile = executable + QStringLiteral(".~tmp");
    f.BackFile = executable + QStringLiteral(".~bak");
    return f;
}

Outcome InstallUpdate(const TFileInfo &file, const Rename &rename)
{
    auto failed = [&file](const QString &detail) {
        // The download is of no use any more; no stray file stays behind.
        QFile::remove(file.TempFile);
        return Outcome{false, detail};
    };
    // Returns without the failed helper, as there is no download to remove.
    if (!QFileInfo::exists(file.TempFile))
        return Outcome{false, describe(file.TempFile, qt_error_string(ENOENT))};
    // Done before any rename, so a failure here leaves the program untouched and the new file is
    // executable from the moment it takes the name.
    if (!QFile::setPermissions(file.TempFile, executablePermissions(file.FileName)))
        return failed(describe(file.TempFile, qt_error_string(errno)));

    // exists follows links and is false for a dangling one, hence the second test.
    if (QFileInfo::exists(file.BackFile) || QFileInfo(file.BackFile).isSymLink()) {
        QFile old(file.BackFile);
        if (!old.remove())
            return failed(describe(file.BackFile, old.errorString()));
    }
    if (const QString reason = rename(file.FileName, file.BackFile); !reason.isEmpty())
        return failed(reason);
    // Between the two renames no file bears the program's name, so a failure here has to be
    // undone.
    if (const QString reason = rename(file.TempFile, file.FileName); !reason.isEmpty()) {
        // Put the running program's file back under its name.
        if (const QString back = rename(file.BackFile, file.FileName); !back.isEmpty())
            return failed(reason + QLatin1Char('\n') + back);
        return failed(reason);
    }
    return Outcome{true, {}};
}

bool folderWritable(const QString &executable)
{
    const QString folder = QFileInfo(executable).absolutePath();
    // Renaming changes the folder's entries, so the folder's permission counts, not the file's.
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

bool startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

} // namespace UpdateInstaller
