#!/usr/bin/env bash
# Cross-builds the Windows form of the zelka tool with MinGW-w64 (one static
# zelka.exe), runs it once under Wine and makes the ZIP for Windows users:
#   scripts/build-windows.sh [DIR] [cmake options...]
# DIR (default build-windows) also holds the build's own Wine prefix, made
# by the first run. TARGETS (environment, default "zelka") names what to
# build, e.g. TARGETS="zelka all" for the tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
[ $# -gt 0 ] && shift
cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
for target in ${TARGETS:-zelka}; do
  cmake --build "$dir" -j "$jobs" --target "$target"
done
# The first run makes the Wine prefix.
"$dir/wine-run" "$dir/src/cli/zelka.exe" --version
(cd "$dir" && cpack -G ZIP >/dev/null)
ls "$dir"/*.zip
