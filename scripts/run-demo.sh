#!/usr/bin/env bash
# Sets up, builds and runs ZelkaEditor on a synthetic demo track.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
rm -rf build/demo-game
./build/src/cli/zelka synth build/demo-game --track Demo >/dev/null
./build/src/cli/zelka info build/demo-game/Data/BigFiles/Tracks/Demo.bfp
