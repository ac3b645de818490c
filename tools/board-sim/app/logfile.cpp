/*
 * Truncates and opens a log; true with the file still closed means logging is off.
 */
#include "logfile.h"

bool openLogFile(QFile &file, const QString &path, QString *error)
{
    if (path.isEmpty())
        return true;
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
