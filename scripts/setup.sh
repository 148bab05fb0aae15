#!/usr/bin/env bash
# Installs what building, running and testing ZelkaEditor needs (Debian 12):
#   setup.sh           everything scripts/test.sh runs
#   setup.sh --editor  only what building and running the two programs needs
#                      (scripts/run-demo.sh): no Wine, MinGW, clang or checkers
set -euo pipefail

# Building both programs (the test and benchmark libraries too: the build
# folder's configuration looks for them) and running the editor without a
# display.
PACKAGES=(
  cmake ninja-build g++ lld pkg-config time ccache
  qt6-base-dev libqt6opengl6-dev libgl1-mesa-dev libglu1-mesa-dev
  libgtest-dev libbenchmark-dev
  libtinygltf-dev nlohmann-json3-dev libstb-dev
  xvfb xauth
)
if [ "${1:-}" != "--editor" ]; then
  PACKAGES+=(
    clang clang-format
    assimp-utils netpbm imagemagick poppler-utils
    desktop-file-utils dpkg-dev file groff-base
    # The Blender add-on's plain Python tests (its Blender tests install
    # Debian's blender themselves).
    python3
    # The newer Blenders' tests run them in chroots of newer Debians
    # (scripts/blenders.sh).
    debootstrap
    # The Windows build of the tool (MinGW-w64, GoogleTest's sources) and
    # Wine to run it and its tests.
    g++-mingw-w64-x86-64-posix googletest wine64 wine
    # The fonts Wine ships: without them the Windows editor's edit fields
    # draw no text under Wine.
    fonts-wine
    # The Windows editor's checks click through its dialogs.
    xdotool
  )
  # The glTF validator is an npm package (the tests install it into the build
  # folder): node and npm, from Debian unless the machine has them already.
  command -v node >/dev/null || PACKAGES+=(nodejs)
  command -v npm >/dev/null || PACKAGES+=(npm)
fi

# One query for all of them: the packages that are not installed.
mapfile -t missing < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$NF == "installed" { print $1 }' | sort | comm -13 - <(printf '%s\n' "${PACKAGES[@]}" | sort))
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
