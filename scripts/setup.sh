#!/usr/bin/env bash
# Installs what is missing on Debian 12, builds KORVAND, then starts it ("run") or
# runs every test under AddressSanitizer and UndefinedBehaviorSanitizer, the tests that
# cross threads under ThreadSanitizer, then every fuzz target briefly ("test").
set -euo pipefail

mode=${1:-run}
shift || true
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev qt6-svg-dev qt6-qpa-plugins
    libsimpleini-dev libsodium-dev libbenchmark-dev
    fonts-noto-cjk
    curl desktop-file-utils shared-mime-info
)

# The fuzz targets of the test run: clang and its libFuzzer and sanitizer runtimes; the
# AppStream validator and man for the package checks.
if [ "$mode" = test ]; then
    packages+=(clang libclang-rt-14-dev appstream man-db)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)

case "$mode" in
run)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j "$jobs" --target korvand korvand-board-sim
    exec build/bin/korvand "$@"
    ;;
test)
    # Compiler caching speeds up repeated runs where ccache is installed; a fresh machine
    # builds without it.
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi

    # One build serves every test: warnings are errors, and AddressSanitizer and
    # UndefinedBehaviorSanitizer watch each test as it runs. Line tables are all the
    # reports need; they and a unity build keep a two-core machine's build short.
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
        -DCMAKE_UNITY_BUILD=ON -DKORVAND_WERROR=ON -DKORVAND_SANITIZE=ON "${launcher[@]}"
    cmake --build build-test -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
        LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-test --output-on-failure -j "$jobs"

    # The tests whose work crosses threads, once more under ThreadSanitizer (a build of
    # its own: it does not combine with AddressSanitizer).
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
        -DCMAKE_UNITY_BUILD=ON -DKORVAND_WERROR=ON -DKORVAND_TSAN=ON "${launcher[@]}"
    cmake --build build-tsan -j "$jobs" --target thread-tests
    TSAN_OPTIONS=suppressions="$PWD/tests/tsan.supp":halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir build-tsan -L threads --output-on-failure -j "$jobs"

    # What the package ships: the AppStream metadata and the manual pages, and the .deb
    # under lintian where lintian is installed (scripts/build-deb.sh installs it and
    # checks the Release package).
    if command -v lintian >/dev/null; then
        (cd build-test && cpack -G DEB >/dev/null)
        bash scripts/check-package.sh "$(ls -t build-test/korvand_*.deb | head -n 1)"
    else
        bash scripts/check-package.sh
    fi

    # Every parser once more under the fuzzers: the tree's corpus and a fixed seed, so a tree
    # that passed keeps passing; exploring for new faults is scripts/fuzz.sh SECONDS.
    bash scripts/fuzz.sh check
    ;;
*)
    echo "usage: $0 run|test [korvand arguments]" >&2
    exit 2
    ;;
esac
