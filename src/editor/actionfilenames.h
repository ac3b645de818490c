#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Which names are action files, what the window caption says about the current file,
// and the filters of the file dialogs (the same text in every language).
namespace ActionFileNames {

// Opened as an action file: the last five characters hold ".kvx" or ".~tmp", in any
// letter case (the update's temporary copy of an action file opens too).
bool isActionFileName(QStringView name);

// Saved as an action file: ".kvx" anywhere in the path, in any letter case; every
// other name gets a command file.
bool savesAsActionFile(QStringView path);

// The caption the window starts with: "KORVAND V" and the four-part version.
QString maincaption(QStringView version);
// The same with this build's version.
QString maincaption();

// maincaption alone without a file, else the file's full path, " - " and maincaption;
// a leading "*" marks unsaved changes.
QString caption(const QString &fileName, const QString &maincaption, bool modified);

// Open: one entry for action files and command files together.
QString openDialogXmlFilter();
// Save and Save As: action file first, command file second.
QStringList saveDialogXmlFilters();
// The three ".txt" items.
QString openDialogtxtFilter();
// The extension, without dot, that a save through the given filter gives a name that
// has none: "txt" for the command-file filter, else "kvx".
QString defaultSuffix(const QString &selectedFilter);

} // namespace ActionFileNames
