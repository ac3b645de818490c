#!/usr/bin/env bash
# Renders the screenshots in docs/screenshots from a build (default: build-dbg or build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-$( [ -d build-dbg ] && echo build-dbg || echo build )}
cmake --build "$build" --target korvand-screenshots korvand-board-sim
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' "$build/bin/korvand-screenshots" docs/screenshots
