#!/usr/bin/env bash
# Makes the pictures of the user guide (docs/images/) from the synthetic demo
# track with the editor's own --screenshot: screenshots.sh [BUILD_DIR]
# (default build). It always runs the editor under its own Xvfb screen of
# 1280 x 1024 and with settings of its own, so the pictures do not depend on
# the desktop or on how the window was left last time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
editor=$build/src/app/zelka-editor
zelka=$build/src/cli/zelka
for tool in "$editor" "$zelka"; do
  [ -x "$tool" ] || { echo "error: $tool is not built" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "error: xvfb-run is needed (apt-get install xvfb xauth)" >&2; exit 1; }

# A fixed folder, so that the paths in the object tree read the same every
# time the pictures are made.
work=${TMPDIR:-/tmp}/ZelkaScreenshots
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
"$zelka" synth "$work/game" --track Demo >/dev/null
mkdir -p docs/images

shot() { # shot NAME EDITOR-ARGS...
  local name=$1; shift
  XDG_CONFIG_HOME=$work/config xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$editor" --game-dir "$work/game" --open-track Demo "$@" --screenshot "docs/images/$name.png" \
    2>"$work/$name.log" || { cat "$work/$name.log" >&2; exit 1; }
  echo "docs/images/$name.png"
}

# 32844 Fit Track, 32774 Fill Polygons, 32824 2D View, 32831 the racing
# line tool, 32780 Edit Look Point (the point editor).
shot main-window --load-textures --command 32844 --command 32774
shot plan-view --command 32824 --command 32831
shot point-editor --command 32844 --command 32780
