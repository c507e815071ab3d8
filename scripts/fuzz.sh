#!/usr/bin/env bash
# scripts/fuzz.sh [target...]
# Builds the libFuzzer targets (fuzz/) in build-fuzz/ with clang-14 and ASan+UBSan, JUCE
# compiled once more for them, and runs each one from its committed seeds (fuzz/corpus/)
# for a bounded time or number of runs. Inputs that reach new code are kept in
# build-fuzz/corpus/<target>/ for the next run; a crash, hang or leak is written to
# build-fuzz/findings/<target>/ and fails the script (make it a fixture in tests/).
#
#   VL_FUZZ_SECONDS  time per target (default 60); VL_FUZZ_RUNS instead bounds the inputs
#   VL_BUILD_JOBS    parallel compile jobs
#   --make-seeds     rewrites fuzz/corpus/ from the project's fixtures and test writers
# Targets are named as their corpus folders (preset_xml, sfz, ...); none given: all.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-fuzz
make_seeds=0
targets=()

for argument in "$@"; do
    case "$argument" in
        --make-seeds) make_seeds=1 ;;
        *) targets+=("$argument") ;;
    esac
done

if [ ${#targets[@]} -eq 0 ]; then
    for folder in fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
fi

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVL_SANITIZE=address -DVL_BUILD_FUZZ=ON -DVL_BUILD_TESTS=OFF -DVL_BUILD_BENCH=OFF
fi

cmake --build "$build_dir" --parallel "${VL_BUILD_JOBS:-$(nproc)}" --target vl_fuzz_targets vl_fuzz_seed_maker

# The targets read and write settings and logs like the program: never the user's own.
export HOME="$PWD/$build_dir/home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$XDG_CONFIG_HOME"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

if [ "$make_seeds" = 1 ]; then
    rm -rf fuzz/corpus
    "$build_dir/fuzz/vl_fuzz_seed_maker" "$PWD" fuzz/corpus
    echo "Seeds written to fuzz/corpus/."
fi

if [ -n "${VL_FUZZ_RUNS:-}" ]; then
    bound=(-runs="$VL_FUZZ_RUNS")
else
    bound=(-max_total_time="${VL_FUZZ_SECONDS:-60}")
fi

failed=()
summary=()

for target in "${targets[@]}"; do
    program="$build_dir/fuzz/vl_fuzz_$target"
    seeds="fuzz/corpus/$target"
    corpus="$build_dir/corpus/$target"
    findings="$build_dir/findings/$target"
    log="$build_dir/logs/$target.log"

    if [ ! -x "$program" ] || [ ! -d "$seeds" ]; then
        echo "No fuzz target or seeds named $target." >&2
        exit 2
    fi

    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    echo "Fuzzing $target ..."

    # -timeout: an input that takes longer is a hang; -rss_limit_mb: a runaway allocation.
    status=0
    "$program" "${bound[@]}" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$seeds" > "$log" 2>&1 || status=$?

    runs=$(grep -h "stat::number_of_executed_units" "$log" | awk '{s += $2} END {print s + 0}')
    summary+=("$target: $runs runs, exit $status")

    if [ "$status" != 0 ]; then
        failed+=("$target")
        tail -n 60 "$log" >&2
    fi
done

printf '%s\n' "${summary[@]}"

if [ ${#failed[@]} -ne 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]} (inputs in $build_dir/findings/)." >&2
    exit 1
fi
