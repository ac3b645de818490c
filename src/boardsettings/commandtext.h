#pragma once

#include <QStringList>

// Text a user types for the board (a key command, the fall-sensor command) goes on the
// wire as typed. A line break or any other control character in it would end the
// command early and make the rest a command of its own, so such text is never sent.
namespace CommandText {

// True when the text can stand inside one command line.
bool isSendable(QStringView text);
// The index of the first text that cannot, or -1 when all can.
int firstUnsendable(const QStringList &texts);

} // namespace CommandText
