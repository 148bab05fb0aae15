#!/usr/bin/env bash
# Installs like a Linux program: `cmake --install` into a fresh prefix gives
# both programs, the desktop entry (valid, with MIME types that the
# installed MIME package defines), the icon and the manual pages; the
# Debian package names Debian packages as its dependencies and, unpacked
# into a clean root, runs from there.
#   install.sh BUILD_DIR WORK_DIR
set -euo pipefail
BUILD=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }
# The programs answer --version and --help without a display.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# runs_from ROOT: both programs of the tree under ROOT answer.
# (Outputs are taken whole before they are searched: a search that stops
# early would end the writer with a broken pipe.)
runs_from() {
  local bin=$1/bin text
  text=$("$bin/zelka" --version) && grep -qx "zelka [0-9][0-9.]*" <<<"$text" || fail "$bin/zelka --version: $text"
  text=$("$bin/zelka" --help) && grep -q "export-gltf" <<<"$text" || fail "$bin/zelka --help"
  text=$("$bin/zelka-editor" --version) && grep -qx "zelka-editor [0-9][0-9.]*" <<<"$text" ||
    fail "$bin/zelka-editor --version: $text"
  text=$("$bin/zelka-editor" --help) && grep -q -- "--open-track" <<<"$text" || fail "$bin/zelka-editor --help"
  "$bin/zelka" synth "$WORK/game" >/dev/null
  "$bin/zelka" export-gltf "$WORK/game/Data/BigFiles/Tracks/Demo.bfp" "$WORK/demo.glb" >/dev/null ||
    fail "$bin/zelka export-gltf"
}

# 1. A fresh prefix.
PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "cmake --install: $(cat "$WORK/install.log")"
for f in bin/zelka bin/zelka-editor \
         share/applications/zelka-editor.desktop share/mime/packages/zelka-editor.xml \
         share/icons/hicolor/scalable/apps/zelka-editor.svg \
         share/icons/hicolor/48x48/apps/zelka-editor.png share/icons/hicolor/256x256/apps/zelka-editor.png \
         share/man/man1/zelka.1 share/man/man1/zelka-editor.1 \
         share/zelka-editor/blender/presets/operator/export_scene.gltf/ZelkaEditor.py \
         share/zelka-editor/blender/io_scene_zelka.zip share/doc/zelka-editor/copyright; do
  [ -f "$PREFIX/$f" ] || fail "cmake --install gave no $f"
done
desktop=$PREFIX/share/applications/zelka-editor.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx "Exec=zelka-editor %F" "$desktop" || fail "the desktop entry does not start zelka-editor with files"
grep -qx "Icon=zelka-editor" "$desktop" || fail "the desktop entry names another icon"
for mime in $(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' '); do
  grep -q "type=\"$mime\"" "$PREFIX/share/mime/packages/zelka-editor.xml" || fail "$mime is not defined"
done
for page in zelka zelka-editor; do
  man=$PREFIX/share/man/man1/$page.1
  ! grep -q "@ZELKA_VERSION@" "$man" || fail "$man: version not filled in"
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$man" 2>&1)
  [ -z "$warnings" ] || fail "$man: $warnings"
done
# The licence notices name the program's licence and each library built in.
for notice in GPL-3.0-or-later TinyGLTF nlohmann-json stb; do
  grep -q "$notice" "$PREFIX/share/doc/zelka-editor/copyright" || fail "the copyright file lacks $notice"
done
runs_from "$PREFIX"

# 2. The Debian package.
cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 || fail "cpack: $(tail -20 "$WORK/cpack.log")"
deb=$(ls "$WORK"/pkg/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libstdc++6 libc6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
# tinygltf and stb are built in.
for lib in libtinygltf2d libstb0; do
  if grep -q "\b$lib\b" <<<"$depends"; then fail "the package depends on $lib, which is built in: $depends"; fi
done
# Every dependency is a package of this Debian system.
for name in $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends"); do
  dpkg-query -W "$name" >/dev/null 2>&1 || fail "$name is not a Debian package here"
done
dpkg-deb -c "$deb" >"$WORK/contents"
grep -q "./usr/share/applications/zelka-editor.desktop" "$WORK/contents" || fail "no desktop entry in the package"
grep -q "./usr/share/zelka-editor/blender/io_scene_zelka.zip" "$WORK/contents" || fail "no Blender add-on in the package"
ROOT="$WORK/root"
dpkg -x "$deb" "$ROOT"
runs_from "$ROOT/usr"
echo "1 passed, 0 failed"
