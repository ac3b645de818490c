#pragma once

#include "updatelist.h"

#include <QStringList>

#include <functional>

// Puts a verified download in the running executable's place: the new file is made
// executable, the old one becomes ".~bak", the new one takes the old name by rename.
// When that last rename fails the backup goes back, so the program is never lost.
namespace UpdateInstaller {

struct Outcome
{
    bool ok = false;
    QString detail; // why it failed: the file and the system's reason
};

// Renames from to to in one step (never by copying); empty on success, else the reason.
using Rename = std::function<QString(const QString &from, const QString &to)>;
QString renameFile(const QString &from, const QString &to);

// The three names of an entry that replaces executable.
TFileInfo filesFor(const QString &executable, const QString &url);

Outcome InstallUpdate(const TFileInfo &file, const Rename &rename = renameFile);

// A copy whose folder the user cannot write was installed by the system's package
// tools, and is updated by them.
bool folderWritable(const QString &executable);

// Starts the program detached, with the given arguments; false when it did not start.
bool startProgram(const QString &program, const QStringList &arguments);

} // namespace UpdateInstaller
