#!/usr/bin/env bash
# Installs what building, running and testing ZelkaEditor needs (Debian 12).
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config time
  qt6-base-dev libqt6opengl6-dev libgl1-mesa-dev libglu1-mesa-dev
  libgtest-dev libbenchmark-dev
  xvfb xauth
  clang
  assimp-utils netpbm imagemagick poppler-utils
  libtinygltf-dev nlohmann-json3-dev libstb-dev
  desktop-file-utils dpkg-dev file groff-base
  # The Blender add-on's plain Python tests (its Blender tests install
  # Debian's blender themselves).
  python3
  # The Windows build of the tool (MinGW-w64, GoogleTest's sources) and
  # Wine to run it and its tests.
  g++-mingw-w64-x86-64-posix googletest wine64 wine
)
# The glTF validator is an npm package (the tests install it into the build
# folder): node and npm, from Debian unless the machine has them already.
command -v node >/dev/null || PACKAGES+=(nodejs)
command -v npm >/dev/null || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
