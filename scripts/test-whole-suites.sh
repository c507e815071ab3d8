#!/usr/bin/env bash
# scripts/test-whole-suites.sh <build-dir> [suite...]
# Runs each GoogleTest suite binary whole, all its tests in one process, in an order
# shuffled by one seed, as a developer runs a suite while working: a test that leans on
# what another left behind fails here although ctest, one process per test, passes it.
# VL_TEST_SEED=N replays an order (1..99999; a random one when unset). Every binary runs
# on a virtual display of its own, which the user-interface suites need.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
shift || true
seed=${VL_TEST_SEED:-$(( RANDOM % 99999 + 1 ))}
logs="$build_dir/whole-suites"
mkdir -p "$logs"

# The named suites (all by default) that are GoogleTest binaries; the include-order check is none.
suites=()
for binary in ${@/#/$build_dir/tests/}; do
    [ -x "$binary" ] && suites+=("$(basename "$binary")")
done
if [ $# -eq 0 ]; then
    for binary in "$build_dir"/tests/vl_*_tests; do
        [ -x "$binary" ] && suites+=("$(basename "$binary")")
    done
fi
[ ${#suites[@]} -gt 0 ] || { echo "Whole-suite pass: no suite binary to run"; exit 0; }

echo "Whole-suite pass over ${#suites[@]} suites, shuffle seed $seed (replay: VL_TEST_SEED=$seed bash scripts/test-whole-suites.sh $build_dir <suite>)"

export build_dir logs seed
printf '%s\n' "${suites[@]}" | xargs -P "$(nproc)" -I{} bash -c '
    if tests/support/with-virtual-display.sh "$build_dir/tests/{}" --gtest_shuffle --gtest_random_seed="$seed" > "$logs/{}.log" 2>&1; then
        echo "{}: passed whole"
    else
        echo "{}: FAILED whole with seed $seed (log: $logs/{}.log)"
        grep -E "^\[  FAILED  \] [A-Za-z]|Failure$|ERROR|Sanitizer" "$logs/{}.log" | head -n 40
        exit 1
    fi'
