#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs them on the corpus in the tree.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   explore for SECONDS each (default 20, every target)
#   scripts/fuzz.sh check [TARGET...]       the test run's pass: every input of the tree's
#                                           corpus, then a fixed number of inputs from a fixed
#                                           seed, so that it does not wander into new random
#                                           inputs from one run to the next
#
# Exploring keeps new inputs in build-fuzz/corpus/TARGET; the check keeps none. Crashes go
# to build-fuzz/crashes/TARGET; the tree's corpus is only read. Exits non-zero when a target
# found a crash, a leak, a hang (an input taking more than 5 s) or undefined behaviour.
set -euo pipefail

seconds=${1:-20}
shift || true
check=false
if [ "$seconds" = check ]; then
    check=true
fi
cd "$(dirname "$0")/.."
build=${KORVAND_FUZZ_BUILD:-build-fuzz}

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_UNITY_BUILD=ON \
        -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKORVAND_FUZZ=ON
fi
cmake --build "$build" -j "$(nproc)" --target fuzzers

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for corpus in fuzz/corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets' own diagnostics only; Qt's warnings about damaged input are expected.
export QT_LOGGING_RULES='*.warning=false'
export QT_QPA_PLATFORM=offscreen
# Qt's hash seeds and the addresses of code and heap (which the comparisons libFuzzer
# traces may hold) change per process and would steer the check differently each run.
fixed=()
if $check; then
    export QT_HASH_SEED=0
    if setarch -R true 2>/dev/null; then
        fixed=(setarch -R)
    fi
fi
# The file targets write each input to a file: keep those in memory where possible.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

# Inputs the check runs past the corpus, per target: about 20 s each under the sanitizers
# (the targets differ a thousandfold in speed).
declare -A check_runs=(
    [actionfiles]=40000 [filelist]=350000 [panellines]=400000
    [receive]=50000 [settingsfiles]=3000 [updatelist]=500000 [motiongate]=100000
)

# One target per core at a time (KORVAND_FUZZ_JOBS sets another number); each writes
# its own log.
run() {
    local t=$1 corpus="$build/corpus/$t" budget=(-max_total_time="$seconds")
    if $check; then
        # Libfuzzer adds what it finds to its first folder: an empty one, thrown away after.
        corpus="$build/check/$t"
        rm -rf "$corpus"
        budget=(-seed=1 -runs="${check_runs[$t]:-10000}" -reload=0)
    fi
    mkdir -p "$corpus" "$build/crashes/$t"
    if "${fixed[@]}" "$build/bin/fuzz_$t" "${budget[@]}" -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -dict=fuzz/dict/"$t".dict -artifact_prefix="$build/crashes/$t/" \
        "$corpus" "fuzz/corpus/$t" >"$build/fuzz_$t.log" 2>&1; then
        echo ok >"$build/fuzz_$t.result"
    else
        echo failed >"$build/fuzz_$t.result"
    fi
}

if $check; then
    echo "Checking ${targets[*]} on the corpus and a fixed seed"
else
    echo "Fuzzing ${targets[*]} for ${seconds}s each"
fi
for t in "${targets[@]}"; do
    rm -f "$build/fuzz_$t.result"
    while [ "$(jobs -rp | wc -l)" -ge "${KORVAND_FUZZ_JOBS:-$(nproc)}" ]; do
        wait -n || true
    done
    run "$t" &
done
wait

failed=()
for t in "${targets[@]}"; do
    result=$(cat "$build/fuzz_$t.result" 2>/dev/null || echo failed)
    stats=$(grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$build/fuzz_$t.log" |
        sed 's/^stat:://' | tr '\n' ' ')
    echo "fuzz_$t: $result  $stats"
    if [ "$result" != ok ]; then
        failed+=("$t")
        tail -n 60 "$build/fuzz_$t.log"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]} (inputs in $build/crashes/)" >&2
    exit 1
fi
