#!/usr/bin/env bash
# Builds the static Qt that zelka-editor.exe is linked with, from Debian's own
# qt6-base source, with the project's MinGW-w64 toolchain:
#   scripts/build-qt-windows.sh            build it unless it is in the cache
#   scripts/build-qt-windows.sh --prefix   only print where it is (or goes);
#                              --present   besides, fail when it is not built
#   scripts/build-qt-windows.sh --fetch    only fetch the source (with apt),
#                                          so that the build itself needs no apt
#   scripts/build-qt-windows.sh --describe only print what the Qt is built
#                                          from and how (for the licence notice)
#
# The Qt is kept in ~/.cache/zelka (ZELKA_CACHE says otherwise) in a folder
# named after the source version, the compiler and a digest of the configure
# options and of the toolchain file, e.g. qt-6.4.2+dfsg-10-mingw-gcc12-1a2b3c4d, and
# reused when present. A build takes about 40 minutes of two processors; it is
# made in a scratch folder and moved into place only once installed, so a
# failed or interrupted build leaves no half Qt behind. The last line printed
# is the Qt's folder (its CMake prefix).
set -euo pipefail
# All of it in one function, read whole before it runs: the script may be
# edited while a build runs.
main() {
cd "$(dirname "$0")/.."
root=$PWD

print_only=0
fetch_only=0
describe=0
case ${1:-} in
--prefix) print_only=1; [ "${2:-}" = --present ] && print_only=2 ;;
--describe) describe=1 ;;
--fetch) fetch_only=1 ;;
-h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
"") ;;
*) echo "usage: $0 [--prefix | --fetch | --describe]" >&2; exit 2 ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Direct2D stays on: without it Qt has no DirectWrite font engine, which
# its Windows print engine needs.
CONFIGURE_OPTIONS=(
  -release -static -static-runtime -opengl desktop
  -nomake tests -nomake examples
  -no-feature-sql -no-dbus -no-feature-network -no-feature-testlib -no-feature-xml
  -no-feature-concurrent -no-feature-tabletevent -no-feature-vulkan
  -no-pkg-config -no-icu -no-openssl
  -qt-zlib -qt-libpng -no-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
)

# Debian's source of qt6-base comes from the deb-src entry of the archive the
# machine's packages come from; it is added when the machine has none.
ensure_deb_src() {
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then return 0; fi
  local list=/etc/apt/sources.list.d/zelka-deb-src.sources
  echo "Adding Debian's source archive to apt ($list)"
  local suites
  suites=$(. /etc/os-release && echo "$VERSION_CODENAME $VERSION_CODENAME-updates")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suites" | $SUDO tee "$list" >/dev/null
  $SUDO apt-get update -qq
}

# The source version is the one Debian's host Qt tools have: the cross-built
# Qt uses them (QT_HOST_PATH), and they must match.
host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
[ -n "$host_version" ] || { echo "qt6-base-dev-tools is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
gcc_major=${gcc_version%%[.-]*}
# RECIPE changes when the way the Qt is made changes beyond its options.
RECIPE=1
digest=$( (echo "$RECIPE"; printf '%s\n' "${CONFIGURE_OPTIONS[@]}"; cat cmake/mingw-w64-x86_64.cmake) | sha256sum | cut -c1-8)
cache=${ZELKA_CACHE:-$HOME/.cache/zelka}
prefix=$cache/qt-$host_version-mingw-gcc$gcc_major-$digest

if [ "$describe" -eq 1 ]; then
  echo "Debian's source package qt6-base, version $host_version, with MinGW-w64 GCC $gcc_version," \
    "configured with: configure ${CONFIGURE_OPTIONS[*]}" \
    "-- -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DQT_HOST_PATH=/usr"
  exit 0
fi
if [ "$print_only" -ne 0 ]; then
  echo "$prefix"
  [ "$print_only" -eq 1 ] || [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]
  exit
fi
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  echo "Qt for Windows from the cache: $prefix"
  echo "$prefix"
  exit 0
fi

# Debian's source package, kept in the cache beside the Qt (46 MB).
source=$cache/source-qt6-base-$host_version
fetch() {
  [ -f "$source/.complete" ] && return 0
  ensure_deb_src
  echo "Fetching Debian's qt6-base $host_version source into $source"
  rm -rf "$source"
  mkdir -p "$source"
  (cd "$source" && apt-get source -qq --download-only "qt6-base=$host_version" 2>&1 | grep -v unsandboxed || true)
  ls "$source"/qt6-base_*.dsc >/dev/null 2>&1 || { echo "apt-get source qt6-base=$host_version failed" >&2; exit 1; }
  touch "$source/.complete"
}
if [ "$fetch_only" -eq 1 ]; then fetch; exit 0; fi

started=$SECONDS
fetch
mkdir -p "$cache"
work=$(mktemp -d "$cache/qt-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Installed below a scratch root first (DESTDIR), under its final path.
staging=$work/dest$prefix
# Unpacked with Debian's patches applied, as in Debian's packages.
(cd "$work" && dpkg-source -x --no-check "$source"/qt6-base_*.dsc src >/dev/null 2>&1) ||
  { echo "Unpacking $source failed" >&2; exit 1; }

# Through ccache when it is there: a build that must be made again (another
# folder name, a failure near the end) is then quick.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
  # Paths inside the scratch folder hashed relative to it: each build has a
  # folder of its own.
  export CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
echo "Configuring Qt ($((SECONDS - started)) s so far)"
mkdir -p "$work/build"
(cd "$work/build" && "$work/src/configure" -prefix "$prefix" "${CONFIGURE_OPTIONS[@]}" -- \
  -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" "${launcher[@]}" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure.log" 2>&1) || {
  tail -40 "$work/configure.log" >&2
  echo "Configuring Qt failed (the whole log was in $work/configure.log)" >&2
  exit 1
}

echo "Building Qt ($((SECONDS - started)) s so far; about 40 minutes of two processors)"
jobs=${ZELKA_JOBS:-$(nproc)}
(cd "$work/build" && cmake --build . --parallel "$jobs" >"$work/build.log" 2>&1) || {
  tail -40 "$work/build.log" >&2
  echo "Building Qt failed" >&2
  exit 1
}
(cd "$work/build" && DESTDIR=$work/dest cmake --install . >/dev/null)

# In place only once whole: a rename within the cache folder.
rm -rf "$prefix"
mv "$staging" "$prefix"
echo "Qt for Windows built in $((SECONDS - started)) s: $prefix"
echo "$prefix"
}
main "$@"
exit
