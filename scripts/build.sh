#!/usr/bin/env bash
# Configures and builds one build folder: build.sh DIR [cmake options...]
# TARGETS (environment, default: everything) names the targets to build.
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
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
if [ -n "${TARGETS:-}" ]; then
  # shellcheck disable=SC2086
  cmake --build "$dir" -j "$(nproc)" --target $TARGETS
else
  cmake --build "$dir" -j "$(nproc)"
fi
