#pragma once

#include <QString>
#include <QStringList>

// Why a file could not be opened or saved, for the window to word: a message key of the
// text table, the values for its "%1", "%2", ... in order, and the list row at fault
// (from 0; -1 when no row is).
struct FileError
{
    QString key;
    QStringList args;
    int row = -1;
};
