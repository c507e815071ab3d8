#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# VL_SANITIZE=address or VL_SANITIZE=thread builds and tests an instrumented copy;
# VL_TEST_SUITES="vl_engine_tests ..." builds and runs only those suites;
# VL_TEST_FILTER (a ctest -R pattern) runs only the matching tests of them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The libraries include one way; a wrong include fails here, before anything builds.
python3 scripts/check-include-order.py
# Outside input is opened only through the guarded reader.
python3 scripts/check-guarded-reads.py

sanitize=${VL_SANITIZE:-}
build_dir=build${sanitize:+-$sanitize}

VL_BUILD_TARGETS="${VL_TEST_SUITES:-}" bash scripts/build.sh "$build_dir" -DVL_SANITIZE="$sanitize" -DVL_BUILD_BENCH=$([ -n "$sanitize" ] && echo OFF || echo ON)

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan-suppressions.txt}"

suites=${VL_TEST_SUITES:-}
filter=${VL_TEST_FILTER:-}
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600 ${suites:+-L "^(${suites// /|})\$"} ${filter:+-R "$filter"}

# Then each suite binary whole, all its tests in one process in a shuffled order (its seed
# in the log), so a test that leans on another fails here too.
[ "$sanitize" = thread ] || [ -n "$filter" ] || bash scripts/test-whole-suites.sh "$build_dir" $suites
