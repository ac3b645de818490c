#pragma once

#include <QString>

// File names as the board reports them are outside input: a name holding a line
// break would split the command it is put into and let the board's list smuggle in
// commands of its own. Such names are shown escaped and never sent.
namespace BoardFileNames {

// True when the text holds no control character (C0, DEL or C1), so it can stand
// inside one command line.
bool isSafe(QStringView text);

// The name as the grid shows it: control characters and the backslash written as
// escapes ("\r", "\n", "\t", "\\", "\xNN"), so nothing is hidden or runs together.
QString display(const QString &name);

// The name without its final ".txt": the form the run, offline and rename commands
// use, which the board completes with ".txt" again ("a.txt.txt" gives "a.txt").
QString base(const QString &name);

// A new name as the user typed it for a rename, without a final ".txt" in any letter
// case, so that the board's own ".txt" is not doubled.
QString typedBase(const QString &typed);

// The board's settings file ("conf"): it can be neither renamed nor deleted.
bool isSystemFile(const QString &name);

} // namespace BoardFileNames
