#!/usr/bin/env bash
# The Blender add-on (blender/io_scene_zelka) in a real Blender (Debian's,
# or the one ZELKA_BLENDER runs), in background mode, enabled from the
# source tree: the Demo track imported through its File > Import operator,
# edited (a moved house, moved vertices, a moved AI point) and written back
# through its File > Export operator:
# - the game folder's files change exactly as the same edits through the
#   by-hand route (export-gltf, Blender's glTF import and export with the
#   guide's settings, import-gltf) change them, with backups of both;
# - an unedited write back changes no byte and keeps no backup;
# - a refused write back (a rotated house) leaves every file as it was and
#   reports the zelka program's message;
# - files changed on disk since the import are refused as such, and written
#   when the user goes on;
# - a scene not imported from a track and a missing zelka program are told;
# - a new mesh parented to a group with Ctrl+P is added where it is seen;
# - an import again replaces the earlier one;
# - the add-on's zip (third argument), installed as a user installs it,
#   writes a moved house back: as an extension in Blender 4.2 and later
#   ("blender --command extension install-file"), with Install... before.
set -euo pipefail
ZELKA=$1
WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
ADDON=$(cd "$HERE/../../blender/io_scene_zelka" && pwd)
rm -rf "$WORK"
mkdir -p "$WORK/scripts/addons"
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=blender_choice.sh
source "$(dirname "$0")/blender_choice.sh"
ln -s "$ADDON" "$WORK/scripts/addons/io_scene_zelka"
export BLENDER_USER_SCRIPTS="$WORK/scripts"

# addon CASE GAME [EDITS.json]
addon() {
  local log="$WORK/$1.log"
  "${BLENDER[@]}" -b --factory-startup --python-exit-code 1 -P "$HERE/blender_addon.py" -- "$1" "$ZELKA" "$2" "${@:3}" \
    >"$log" 2>&1 || fail "$1: $(grep -E "FAIL|Error|Traceback|rror:" "$log" | tail -5)"
}
game() { "$ZELKA" synth "$WORK/$1" >/dev/null; }
track=Data/BigFiles/Tracks/Demo.bfp
keep=Data/BigFiles/Data/Demo_Keep.bfp
same_files() { # the game folders hold the same bytes
  diff -r "$WORK/$1" "$WORK/$2" >/dev/null || fail "$3: $(diff -rq "$WORK/$1" "$WORK/$2" | head -3)"
}

# Edits: a house (one placement) moved, three vertices of the hill moved, a
# racing line point moved (Blender's local axes are the game's x, -height, y).
game edited
point=$("$ZELKA" export-csv "$WORK/edited/$keep" "$WORK/lines.csv" >/dev/null 2>&1; sed -n 11p "$WORK/lines.csv" | cut -d, -f3,4)
cat >"$WORK/edits.json" <<JSON
[
 {"kind": "move-block", "model": 2, "block": 2, "offset": [5, 0, -3]},
 {"kind": "move-vertices", "object": "HILL0", "ids": [0, 1, 2], "offset": [1.0, 0, 0]},
 {"kind": "move-line-point", "object": "Racing Line", "near": [${point}], "offset": [2, 0, 0]}
]
JSON
cp -r "$WORK/edited" "$WORK/original"
addon edited "$WORK/edited" "$WORK/edits.json"

# The by-hand route from the same files, with the same edits.
mkdir "$WORK/byhand"
"$ZELKA" export-gltf "$WORK/original/$track" "$WORK/byhand/track.glb" --textures "$WORK/original/Data/BFAs/Demo.bfa" \
  --keep "$WORK/original/$keep" >/dev/null 2>&1 || fail "by-hand export"
"${BLENDER[@]}" -b --factory-startup --python-exit-code 1 -P "$HERE/blender_roundtrip.py" -- "$WORK/byhand/track.glb" \
  "$WORK/byhand/edited.glb" "$WORK/edits.json" >"$WORK/byhand/blender.log" 2>&1 || fail "by-hand Blender run"
"$ZELKA" import-gltf "$WORK/original/$track" "$WORK/byhand/edited.glb" "$WORK/byhand/Demo.bfp" \
  --keep "$WORK/original/$keep" "$WORK/byhand/Demo_Keep.bfp" >"$WORK/byhand/summary" 2>&1 || fail "by-hand import"
grep -Eq "objects moved: HOUSE0(\.[0-9]+)? \(Objects/HOUSE0, block 2\)" "$WORK/byhand/summary" || fail "by-hand summary: $(cat "$WORK/byhand/summary")"
cmp "$WORK/byhand/Demo.bfp" "$WORK/edited/$track" || fail "the big file differs from the by-hand route's"
cmp "$WORK/byhand/Demo_Keep.bfp" "$WORK/edited/$keep" || fail "the keep file differs from the by-hand route's"
# Backups of both, holding the files as they were; nothing else changed.
for f in "$track" "$keep"; do
  b="$(dirname "$WORK/edited/$f")/ZelkaEditor Backups/$(basename "$f").1.bak"
  cmp "$WORK/original/$f" "$b" || fail "no backup of $f"
  cmp "$WORK/original/$f" "${b%.1.bak}.original.bak" || fail "no original of $f kept"
  rm -r "$(dirname "$b")"
  cp "$WORK/edited/$f" "$WORK/original/$f"
done
same_files original edited "the write back changed other files"
grep -q "^  vertices moved: 3$" "$WORK/edited.log" || fail "the summary is not shown: $(grep -A12 SUMMARY "$WORK/edited.log")"

# An unedited write back: not a byte, no backup.
game unedited
cp -r "$WORK/unedited" "$WORK/unedited.before"
addon unedited "$WORK/unedited"
same_files unedited.before unedited "an unedited write back changed the game folder"

# A rotated house is refused with the program's message; nothing changes.
game refused
cp -r "$WORK/refused" "$WORK/refused.before"
cat >"$WORK/rotate.json" <<'JSON'
[{"kind": "rotate-block", "model": 2, "block": 2, "angle": 0.5},
 {"kind": "move-vertices", "object": "HILL0", "ids": [0], "offset": [1.0, 0, 0]}]
JSON
addon refused "$WORK/refused" "$WORK/rotate.json"
grep -Eq "^REFUSED: .*HOUSE0(\.[0-9]+)? \(Objects/HOUSE0, block 2\) was rotated or scaled" "$WORK/refused.log" \
  || fail "the refusal does not carry the program's message: $(grep REFUSED "$WORK/refused.log")"
same_files refused.before refused "a refused write back changed the game folder"

# A deleted house with "Remove deleted objects" on: its placement goes, as
# with --delete-missing by hand; the file reads back without a word.
game deleted
cp "$WORK/deleted/$track" "$WORK/deleted.before.bfp"
echo '[{"kind": "delete-block", "model": 2, "block": 2}]' >"$WORK/delete.json"
addon deleted "$WORK/deleted" "$WORK/delete.json"
grep -q "placements removed: Objects/HOUSE0 (block 2)" "$WORK/deleted.log" \
  || fail "the removal is not in the summary: $(grep -A12 SUMMARY "$WORK/deleted.log")"
cmp "$WORK/deleted.before.bfp" "$WORK/deleted/Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.1.bak" \
  || fail "no backup of the big file before the removal"
"$ZELKA" copy "$WORK/deleted/$track" "$WORK/deleted.copy.bfp" >/dev/null 2>"$WORK/deleted.err" \
  && [ ! -s "$WORK/deleted.err" ] || fail "the written track does not read back cleanly: $(cat "$WORK/deleted.err")"

# Files changed on disk since the import (the racing line point moved by
# another program): refused, then forced, which puts the point back where
# the scene has it, as the refusal warns.
game changed
cp "$WORK/byhand/Demo_Keep.bfp" "$WORK/changed/$keep.changed"
cp "$WORK/changed/$keep" "$WORK/keep.before"
head -n 2 "$WORK/edits.json" | sed 's/},$/}]/' >"$WORK/house.json"
addon changed "$WORK/changed" "$WORK/house.json"
cmp "$WORK/byhand/Demo_Keep.bfp" "$WORK/changed/Data/BigFiles/Data/ZelkaEditor Backups/Demo_Keep.bfp.1.bak" \
  || fail "the forced write back kept no backup of the changed keep file"
cmp "$WORK/keep.before" "$WORK/changed/$keep" || fail "the forced write back did not write the scene's keep data"

addon plain "$WORK/unedited"

# A new mesh under the Objects group, parented with Ctrl+P.
game parented
addon parented "$WORK/parented"
grep -q "^  objects added: Objects/SHED (8 vertices, 12 faces, new block" "$WORK/parented.log" \
  || fail "the parented mesh was not added: $(grep -A12 SUMMARY "$WORK/parented.log")"

# The zip that the packages carry, installed as a user installs it: an
# extension from Blender 4.2 on, a legacy add-on before.
if [ -n "${3:-}" ]; then
  game installed
  cp -r "$WORK/installed" "$WORK/installed.before"
  version=$("${BLENDER[@]}" --version 2>/dev/null | sed -n 's/^Blender \([0-9]*\)\.\([0-9]*\).*/\1 \2/p' | head -1)
  read -r major minor <<<"$version"
  if [ "${major:-0}" -gt 4 ] || { [ "${major:-0}" -eq 4 ] && [ "${minor:-0}" -ge 2 ]; }; then
    # Blender's own places (preferences, extensions) in the work folder.
    export BLENDER_USER_RESOURCES="$WORK/user"
    "${BLENDER[@]}" --factory-startup --command extension validate "$3" >"$WORK/validate.log" 2>&1 \
      || fail "extension validate: $(tail -3 "$WORK/validate.log")"
    "${BLENDER[@]}" --command extension install-file -r user_default -e "$3" >"$WORK/install.log" 2>&1 \
      && grep -q 'Installed "io_scene_zelka"' "$WORK/install.log" || fail "extension install-file: $(tail -3 "$WORK/install.log")"
    [ -f "$WORK/user/extensions/user_default/io_scene_zelka/__init__.py" ] || fail "the extension is not where Blender keeps them"
    # Started as a user starts it: with the preferences that enabled it.
    "${BLENDER[@]}" -b --python-exit-code 1 -P "$HERE/blender_addon.py" -- installed "$ZELKA" "$WORK/installed" extension \
      >"$WORK/installed.log" 2>&1 || fail "installed: $(grep -E "FAIL|Error|Traceback|rror:" "$WORK/installed.log" | tail -5)"
    unset BLENDER_USER_RESOURCES
  else
    mkdir -p "$WORK/installed-scripts"
    BLENDER_USER_SCRIPTS="$WORK/installed-scripts" addon installed "$WORK/installed" "$3"
    [ -f "$WORK/installed-scripts/addons/io_scene_zelka/__init__.py" ] || fail "the zip did not install the add-on"
  fi
  cmp -s "$WORK/installed.before/$track" "$WORK/installed/$track" && fail "the installed add-on did not write back"
  [ -f "$WORK/installed/Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.1.bak" ] || fail "the installed add-on kept no backup"
fi
echo "1 passed, 0 failed"
