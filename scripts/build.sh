#!/usr/bin/env bash
# Configures and builds one build folder: build.sh DIR [cmake options...]
# TARGETS (environment, default: everything) names the targets to build;
# ZELKA_JOBS how many compilers run at once (default: one per processor).
# With ccache installed, compilations go through it (its cache in
# ~/.cache/ccache unless CCACHE_DIR says otherwise), so a second build of
# the same sources, in any checkout, is quick.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  # Paths below the checkout's parent are hashed relative, so that two
  # checkouts side by side share their cache entries.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)}
  # The debug information then names the build folder relatively too.
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # Compilations with a precompiled header (ZELKA_PCH) are cached too.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# A folder configured before with the same options is not configured again
# (ninja runs CMake itself when a CMakeLists.txt changed).
args="$(printf '%s\n' "${launcher[@]}" "$@")"
if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.build-options" 2>/dev/null)" != "$args" ]; then
  rm -f "$dir/.build-options"
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  printf '%s' "$args" > "$dir/.build-options"
fi
jobs=${ZELKA_JOBS:-$(nproc)}
if [ -n "${TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$dir" -j "$jobs" --target $TARGETS
else
  cmake --build "$dir" -j "$jobs"
fi
