#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Which names are action files, what the window caption says about the current file,
// and the filters of the file dialogs.
namespace ActionFileNames {

// The one rule for Open and Save alike: the file name's extension is "kvx" or "~tmp"
// (the update's temporary copy of an action file), in any letter case. Folder names
// and earlier dots do not count: "walk.kvx.bak" and "a.kvx/walk.txt" are command files.
bool isActionFileName(QStringView path);

// The caption the window starts with: "KORVAND V" and the four-part version.
QString maincaption(QStringView version);
// The same with this build's version.
QString maincaption();

// maincaption alone without a file, else the file's full path, " - " and maincaption;
// a leading "*" marks unsaved changes.
QString caption(const QString &fileName, const QString &maincaption, bool modified);

// File dialog filters: the name of the kind, in the current language, and its
// patterns, which are the same in every language.
QString listFilesFilter(const QString &name);   // Open: "name (*.kvx *.txt)"
QString actionFilesFilter(const QString &name); // Save: "name (*.kvx)"
QString commandFilesFilter(const QString &name); // Save and the ".txt" items: "name (*.txt)"
// The extension, without dot, that a save through the given filter gives a name that
// has none: "txt" for the command-file filter, else "kvx".
QString defaultSuffix(const QString &selectedFilter);

} // namespace ActionFileNames
