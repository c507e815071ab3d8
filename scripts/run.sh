#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the main headless job.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh build

echo "Build finished: the engine libraries and tests are in build/."
