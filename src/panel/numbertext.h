#pragma once

#include <QStringView>

// Numbers in received and stored text are read from their leading characters.
namespace NumberText {
// An optional sign and the digits that follow, up to the first other character;
// empty or digit-less text reads as 0. Saturates instead of overflowing.
int leadingInt(QStringView text);
} // namespace NumberText
