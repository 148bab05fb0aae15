#!/usr/bin/env bash
# Cross-builds the Windows form of the zelka tool with MinGW-w64 (one static
# zelka.exe), runs it once under Wine and makes the ZIP for Windows users:
#   scripts/build-windows.sh [DIR] [cmake options...]
# DIR (default build-windows) also holds the build's own Wine prefix, made
# by the first run. TARGETS (environment, default "all": the tool and the
# core's tests) names what to build, e.g. TARGETS=zelka for the tool alone;
# ZELKA_JOBS how many compilers run at once (default: one per processor).
# It compiles through ccache when that is installed (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
if [ $# -gt 0 ]; then shift; fi
TARGETS=${TARGETS:-all} bash scripts/build.sh "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release "$@"
# The ZIP carries the Blender add-on beside zelka.exe, whatever TARGETS says.
cmake --build "$dir" --target blender-addon
# The first run makes the Wine prefix.
"$dir/wine-run" "$dir/src/cli/zelka.exe" --version
(cd "$dir" && cpack -G ZIP >/dev/null)
listing=$(cd "$dir" && cmake -E tar tf ./*.zip)
grep -q "/io_scene_zelka.zip$" <<<"$listing" || { echo "the ZIP lacks the Blender add-on" >&2; exit 1; }
ls "$dir"/*.zip
