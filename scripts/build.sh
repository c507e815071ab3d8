#!/usr/bin/env bash
# scripts/build.sh <build-dir> [extra cmake arguments...]
# Configures (once) and builds the whole tree in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
shift || true

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
# Checkouts in other folders share cached objects; debug info then names the folder that compiled first.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -G Ninja "$@"
fi
# VL_BUILD_TARGETS (space-separated) builds only those targets; VL_BUILD_JOBS caps the parallel jobs.
cmake --build "$build_dir" --parallel "${VL_BUILD_JOBS:-$(nproc)}" ${VL_BUILD_TARGETS:+--target $VL_BUILD_TARGETS}
