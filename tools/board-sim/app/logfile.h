#pragma once

#include <QFile>
#include <QString>

// Opens a log file afresh; an empty path leaves it closed, which disables the log.
bool openLogFile(QFile &file, const QString &path, QString *error);
