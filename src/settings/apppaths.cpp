/*
 * Chooses the settings folder, creates it along with missing parents, and returns it as an
 * absolute path, so a relative override is resolved against the working directory at the call.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

QString configDir(const QString &overrideDir)
{
    QString dir = overrideDir;
    if (dir.isEmpty()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        dir = QFileInfo(exeDir).isWritable()
                  ? exeDir
                  : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/korvand");
    }
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

} // namespace AppPaths
