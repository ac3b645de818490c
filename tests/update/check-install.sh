#!/bin/sh
# Installs the build into a scratch prefix and checks that every file lands in its
# freedesktop place and is what the desktop expects.
set -eu
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
prefix=$dest/usr

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/korvand bin/korvand-board-sim \
         share/applications/korvand.desktop \
         share/icons/hicolor/scalable/apps/korvand.svg \
         share/mime/packages/korvand.xml \
         share/man/man1/korvand.1.gz; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -x "$prefix/bin/korvand" ] && [ -x "$prefix/bin/korvand-board-sim" ]

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$prefix/share/applications/korvand.desktop"
fi
if command -v update-mime-database >/dev/null; then
    update-mime-database "$prefix/share/mime"
    grep -q '^50:application/x-korvand-action:\*\.kvx$' "$prefix/share/mime/globs2" \
        || { echo "the .kvx type is not in the MIME database"; exit 1; }
fi
gzip -t "$prefix/share/man/man1/korvand.1.gz"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/korvand.svg"

# The installed program runs and knows its version.
QT_QPA_PLATFORM=offscreen "$prefix/bin/korvand" --version | grep -q '^KORVAND [0-9]*\.[0-9]*\.[0-9]*\.[0-9]*$'
echo "installed and checked under $prefix"
