#pragma once

#include <QString>

// Where config.ini and set.ini live: the executable's folder when it is writable (a
// build tree, an unpacked copy), otherwise $XDG_CONFIG_HOME/korvand; --config-dir wins.
namespace AppPaths {
QString configDir(const QString &overrideDir);
}
