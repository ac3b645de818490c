#pragma once

#include <QStringList>

// The command list as the text editor shows it: one line of text per row.
namespace MemoText {

QString fromLines(const QStringList &lines);

// The rows of an edited text: every line that is empty or holds only blanks and
// control characters is dropped; the others are kept exactly as typed.
QStringList toLines(const QString &text);

} // namespace MemoText
