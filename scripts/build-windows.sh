#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 (each one static .exe),
# runs the tool once under Wine and makes the ZIP for Windows users:
#   scripts/build-windows.sh [--editor] [DIR] [cmake options...]
# Without --editor: zelka.exe and the core's tests. With --editor also
# zelka-editor.exe, against the static Qt that scripts/build-qt-windows.sh
# makes (taken from ~/.cache/zelka, or built there first: about 40 minutes).
# DIR (default build-windows) also holds the build's own Wine prefix, made
# by the first run. TARGETS (environment, default "all") names what to
# build, e.g. TARGETS=zelka for the tool alone; ZELKA_JOBS how many
# compilers run at once (default: one per processor).
# It compiles through ccache when that is installed (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
editor=0
if [ "${1:-}" = "--editor" ]; then editor=1; shift; fi
dir=${1:-build-windows}
if [ $# -gt 0 ]; then shift; fi
qt_args=(-DZELKA_BUILD_EDITOR=OFF -DZELKA_WINDOWS_QT=)
if [ "$editor" -eq 1 ]; then
  qt=$(bash scripts/build-qt-windows.sh | tail -1)
  # What the Qt is built from, for the licence notice the ZIP carries.
  qt_args=(-DZELKA_BUILD_EDITOR=ON "-DZELKA_WINDOWS_QT=$qt"
    "-DZELKA_QT_BUILT_FROM=$(bash scripts/build-qt-windows.sh --describe)")
fi
args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release "${qt_args[@]}" "$@")
# Configured first, with the Blender add-on (the ZIP carries it beside
# zelka.exe, whatever TARGETS says), so that Wine can make its prefix and
# start (wine-run --boot) while the programs compile.
TARGETS=blender-addon bash scripts/build.sh "$dir" "${args[@]}"
"$dir/wine-run" --boot &
boot=$!
TARGETS=${TARGETS:-all} bash scripts/build.sh "$dir" "${args[@]}"
wait "$boot" || echo "Wine did not start: $dir/wine-boot.log" >&2
"$dir/wine-run" "$dir/src/cli/zelka.exe" --version
(cd "$dir" && rm -f ./*.zip && cpack -G ZIP >/dev/null)
listing=$(cd "$dir" && cmake -E tar tf ./*.zip)
grep -q "/io_scene_zelka.zip$" <<<"$listing" || { echo "the ZIP lacks the Blender add-on" >&2; exit 1; }
for f in COPYING.txt NOTICES.txt; do
  grep -q "/$f$" <<<"$listing" || { echo "the ZIP lacks $f" >&2; exit 1; }
done
if [ "$editor" -eq 1 ]; then
  for f in zelka-editor.exe LGPL-3.txt; do
    grep -q "/$f$" <<<"$listing" || { echo "the ZIP lacks $f" >&2; exit 1; }
  done
  grep -q "qt6-base, version" "$dir/NOTICES.txt" || { echo "the notices do not name the Qt's source" >&2; exit 1; }
fi
ls "$dir"/*.zip
