#!/usr/bin/env bash
# Sets up, builds ZelkaEditor, writes a synthetic demo game and starts the
# editor on its demo track. Without a display (DISPLAY unset) the editor runs
# under Xvfb, saves a picture of its window to build/demo.png and quits.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the demo runs: the packages and the two programs (not the tests,
# benchmarks or the Windows build of scripts/test.sh), so that a second run
# that finds them built starts at once.
bash scripts/setup.sh --editor
TARGETS="zelka zelka-editor" bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
rm -rf build/demo-game
./build/src/cli/zelka synth build/demo-game --track Demo >/dev/null
./build/src/cli/zelka info build/demo-game/Data/BigFiles/Tracks/Demo.bfp
EDITOR_ARGS=(--game-dir build/demo-game --open-track Demo --load-textures)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ./build/src/app/zelka-editor "${EDITOR_ARGS[@]}" \
    --command 32774 --screenshot build/demo.png
  echo "No display: the editor's window is in build/demo.png"
else
  exec ./build/src/app/zelka-editor "${EDITOR_ARGS[@]}"
fi
