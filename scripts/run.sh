#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the main headless job.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh build

# The main job: play the generated demo preset from its MIDI file into a WAV file.
build/tools/vlrender/vlrender build/demo/demo.vlpreset build/demo/demo.mid build/demo/demo.wav --stats
echo "Rendered build/demo/demo.wav"
echo "Deliverables: build/Vellichordium_artefacts/RelWithDebInfo/VST3/Vellichordium.vst3 and .../Standalone/Vellichordium"
