#!/usr/bin/env bash
# Builds KORVAND's Debian package from this tree (a Release build in build-deb/), shows
# its control data (name, version and the dependencies it declares) and its files, and
# checks it: lintian must report no error and no warning, and the AppStream metadata
# must validate.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps (dpkg-dev) finds the library packages the programs need.
for p in dpkg-dev lintian appstream; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" apt-get install -y -q --no-install-recommends "$p"
    fi
done

cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVAND_BENCH=OFF
cmake --build build-deb -j "$(nproc)" --target korvand korvand-cli korvand-board-sim korvand_manpage
(cd build-deb && cpack -G DEB)
deb=$(ls -t build-deb/korvand_*.deb | head -n 1)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
bash scripts/check-package.sh "$deb"
echo "built $deb"
