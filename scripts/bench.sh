#!/usr/bin/env bash
# scripts/bench.sh [--compare OLD.json] [--filter REGEX] [more Google Benchmark options...]
# Builds and runs every benchmark and prints one table. The raw results are kept in
# bench-results/<commit>.json; --compare prints each figure next to an older run's.
set -euo pipefail
cd "$(dirname "$0")/.."

compare=""
filter=""
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --compare) compare="$2"; shift 2 ;;
        --filter) filter="$2"; shift 2 ;;
        *) extra+=("$1"); shift ;;
    esac
done

bash scripts/install-deps.sh
bash scripts/build.sh build -DVL_BUILD_BENCH=ON
cmake --build build --target vl_bench

mkdir -p bench-results
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then commit="$commit-dirty"; fi
out="bench-results/$commit.json"

# The benchmarks run from a fresh copy of the program: the same bytes, run from a build
# file that had stayed in the page cache for an hour, measured memory-mode blocks of 64
# samples about 13 % slower, every time, until the file was written anew.
run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cp build/bench/vl_bench "$run_dir/vl_bench"

"$run_dir/vl_bench" --benchmark_out="$out" --benchmark_out_format=json \
    --benchmark_format=console ${filter:+--benchmark_filter="$filter"} ${extra[@]+"${extra[@]}"} >/dev/null

echo "Results of $commit ($(nproc) CPUs, $(date '+%Y-%m-%d %H:%M')): $out"
python3 scripts/bench-table.py "$out" ${compare:+--compare "$compare"}
