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

// The name without any ".txt": the form the run, offline and rename commands use.
QString base(const QString &name);

} // namespace BoardFileNames
