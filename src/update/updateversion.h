#pragma once

#include <QString>

#include <array>

// The program's own version and the version an update list announces: four numbers,
// major, minor, release, build.
namespace UpdateVersion {

using Version = std::array<int, 4>;

// Reads up to four "."-separated parts; a part that is not a whole number counts as 0,
// missing parts stay 0 and a fifth part is ignored ("9.5.x.1" reads as 9.5.0.1).
Version ParseVersion(const QString &text);

// Negative when a is older than b, 0 when equal, positive when a is newer.
int CompareVersion(const Version &a, const Version &b);

// The program's own version from the build, four numbers joined by ".".
QString FileVersionText();

} // namespace UpdateVersion
