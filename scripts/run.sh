#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the main headless job.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh build

# Until the offline renderer exists, the main job shows how the engine reads
# the demo preset: every effect setting, tag, bus setting and binding.
build/tools/vldev/vldev settings tests/fixtures/settings-demo/settings-demo.vlpreset
