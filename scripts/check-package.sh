#!/usr/bin/env bash
# Checks what KORVAND ships: the AppStream metadata validates, every manual page reads
# without a warning, and, given a .deb, lintian finds no error and no warning in it.
# Used by scripts/build-deb.sh and by the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

appstreamcli validate --no-net --explain packaging/korvand.metainfo.xml

for page in packaging/*.1; do
    # What lintian runs on a manual page; any word on standard error is a fault.
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [ -n "$out" ]; then
        echo "$page: $out" >&2
        exit 1
    fi
done
echo "manual pages: no warnings"

if [ $# -gt 0 ]; then
    if ! command -v lintian >/dev/null; then
        echo "lintian is not installed: the package is not checked" >&2
        exit 1
    fi
    # --fail-on error,warning: a warning fails the check as an error does.
    lintian --fail-on error,warning --tag-display-limit 0 "$1"
    echo "lintian: no error and no warning in $1"
fi
