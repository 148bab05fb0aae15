#!/usr/bin/env bash
# The round trip through a real Blender (Debian's 3.4, or the one
# ZELKA_BLENDER runs: scripts/blenders.sh provides 4.x and 5.x), in
# background mode with the settings the user guide gives:
# (a) the small synthetic track with textures and keep file (AI sections
#     repeated, so that lines have points at one position), exported,
#     imported into Blender, exported again and imported back: the big file
#     and the keep file are byte for byte the originals;
# (b) the same with edits made in Blender (vertices of one object moved, one
#     U/V changed, one face deleted, one face extruded, one edge subdivided
#     (the face it splits triangulated by its shape in Blender: versions
#     triangulate such a face otherwise on export), one object moved, one repeated AI point and
#     one physical point moved): exactly those changes
#     come back, as the import's summary and the differences of the files'
#     trees show; the same edits exported with "+Y Up" off come back the
#     same, and exported with "Limit to Selected Objects" (two objects
#     selected) come back for those two, the others kept;
# (c) what does not come back is named or refused, naming what to do, in
#     exports of one Blender session: a face turned over and a face given
#     another material (named, not imported), an object placed three times
#     rotated (refused, naming Edit Mode) and its mesh turned in Edit Mode
#     instead (imported), part of an object separated (P) (refused, naming
#     Ctrl+J);
# (d) scenery added and taken off: a house copied with Shift+D, another
#     with Alt+D, a third deleted, imported with and without
#     --delete-missing, each result taken around once more;
# (e) a new cube under "Objects" with a texture of the track becomes a new
#     object of that model (taken around once more); one with a material
#     made in Blender is refused naming it;
# (f) all of an object's faces separated (P) and moved: the object moved,
#     no second copy; a cube beside the groups named as not imported.
#
# Debian's Blender comes from apt, installed the first time (about 90 MB).
set -euo pipefail
ZELKA=$1
WORK=$2
HERE=$(cd "$(dirname "$0")" && pwd)
rm -rf "$WORK"
mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck source=blender_choice.sh
source "$(dirname "$0")/blender_choice.sh"

# blender IN.glb OUT.glb [EDITS.json]
blender_trip() {
  "${BLENDER[@]}" -b --factory-startup --python-exit-code 1 -P "$HERE/blender_roundtrip.py" -- "$@" \
    >"$WORK/blender.log" 2>&1 || fail "Blender: $(grep -iE "error|exception|exit" "$WORK/blender.log" | tail -5)"
}

game="$WORK/game"
"$ZELKA" synth "$game" >/dev/null
track="$game/Data/BigFiles/Tracks/Demo.bfp"
keep="$WORK/Demo_Keep.bfp"
# Sections 11 and 12 become copies of section 10: three points at one
# position on every AI line.
"$ZELKA" ai-insert "$game/Data/BigFiles/Data/Demo_Keep.bfp" 10 2 "$keep" >/dev/null 2>&1
"$ZELKA" export-gltf "$track" "$WORK/track.glb" --textures "$game/Data/BFAs/Demo.bfa" --keep "$keep" \
  >/dev/null 2>"$WORK/export.err" || fail "export: $(cat "$WORK/export.err")"

# (a) unedited: byte for byte.
blender_trip "$WORK/track.glb" "$WORK/same.glb"
"$ZELKA" import-gltf "$track" "$WORK/same.glb" "$WORK/same.bfp" --keep "$keep" "$WORK/same_Keep.bfp" \
  >"$WORK/same.out" 2>"$WORK/same.err" || fail "import of the unedited round trip: $(cat "$WORK/same.err")"
cmp "$track" "$WORK/same.bfp" || fail "the big file changed on an unedited round trip: $(cat "$WORK/same.out")"
cmp "$keep" "$WORK/same_Keep.bfp" || fail "the keep file changed on an unedited round trip"
grep -q "^Demo.bfp: no changes" "$WORK/same.out" || fail "summary of no changes: $(cat "$WORK/same.out")"

# (b) edits. Blender's local axes of the export are (x, -height, y) of the
# game's: an offset of (0, 0, 2) raises y by 2.
point=$("$ZELKA" export-csv "$keep" "$WORK/lines.csv" >/dev/null 2>&1; sed -n 11p "$WORK/lines.csv" | cut -d, -f3,4)
cat >"$WORK/edits.json" <<EOF
[
 {"kind": "move-vertices", "object": "HILL0", "ids": [0, 1, 2], "offset": [1.0, 0, 0]},
 {"kind": "set-uv", "object": "ROAD0", "id": 5, "uv": [0.25, 0.75]},
 {"kind": "delete-face", "object": "WALL0", "face": 0},
 {"kind": "extrude-face", "object": "BARR0", "face": 0, "offset": [0, 0, 2]},
 {"kind": "subdivide-edge", "object": "ROAD1", "edge": [0, 13]},
 {"kind": "move-block", "model": 4, "block": 2, "offset": [3, 0, 0]},
 {"kind": "move-line-point", "object": "Racing Line", "near": [${point}], "offset": [1, 0, 0]},
 {"kind": "move-vertices", "object": "Physical Data", "ids": [7], "offset": [0, 0, 0.5]},
 {"kind": "export", "path": "$WORK/edited-zup.glb", "options": {"export_yup": false}},
 {"kind": "export", "path": "$WORK/edited-sel.glb", "options": {"use_selection": true}, "select": ["HILL0"],
  "select_blocks": [[4, 2]]}
]
EOF
blender_trip "$WORK/track.glb" "$WORK/edited.glb" "$WORK/edits.json"

# A dry run writes nothing and tells the same.
"$ZELKA" import-gltf "$track" "$WORK/edited.glb" "$WORK/dry.bfp" --keep "$keep" "$WORK/dry_Keep.bfp" --dry-run \
  >"$WORK/dry.out" 2>"$WORK/dry.err" || fail "dry run: $(cat "$WORK/dry.err")"
[ ! -e "$WORK/dry.bfp" ] && [ ! -e "$WORK/dry_Keep.bfp" ] || fail "the dry run wrote a file"

"$ZELKA" import-gltf "$track" "$WORK/edited.glb" "$WORK/edited.bfp" --keep "$keep" "$WORK/edited_Keep.bfp" \
  >"$WORK/edited.out" 2>"$WORK/edited.err" || fail "import of the edits: $(cat "$WORK/edited.err")"
cat >"$WORK/summary.want" <<'EOF'
Demo.bfp:
  objects changed: Scenery/HILL0, Road/ROAD0, Road/ROAD1, Barriers/BARR0, Walls/WALL0
  objects moved: CONE0.001 (Cones/CONE0, block 2)
  vertices moved: 3
  U/Vs changed: 1
  vertices added: 4
  faces added: 9
  faces removed: 2
Demo_Keep.bfp:
  physical points moved: 1
  line points moved: 3 (Racing Line)
not imported: 1 face flipped in Barriers/BARR0, loose edges of Walls/WALL0
EOF
diff "$WORK/summary.want" "$WORK/edited.out" || fail "the import's summary differs (above)"
diff "$WORK/summary.want" <(sed '/^dry run: nothing written$/d' "$WORK/dry.out") >/dev/null \
  || fail "the dry run tells otherwise: $(cat "$WORK/dry.out")"

# The trees of the files, without the lines that show where records start.
tree_of() { "$ZELKA" tree "$1" 2>/dev/null | sed '1d; s/^\( *\)\[[0-9a-f]*\] Size?/\1Size?/'; }
changes() { diff <(tree_of "$1") <(tree_of "$2") | grep '^[<>]' || true; }
changes "$track" "$WORK/edited.bfp" >"$WORK/track.diff"
changes "$keep" "$WORK/edited_Keep.bfp" >"$WORK/keep.diff"
diff "$HERE/blender_edits.expected" <(cat "$WORK/track.diff" "$WORK/keep.diff") \
  || fail "the files' changes differ from the edits made (above: - expected, + found)"
# The same edits written Z up come back the same, and say so.
"$ZELKA" import-gltf "$track" "$WORK/edited-zup.glb" "$WORK/zup.bfp" --keep "$keep" "$WORK/zup_Keep.bfp" \
  >"$WORK/zup.out" 2>"$WORK/zup.err" || fail "import of the Z-up export: $(cat "$WORK/zup.err")"
cmp "$WORK/edited.bfp" "$WORK/zup.bfp" && cmp "$WORK/edited_Keep.bfp" "$WORK/zup_Keep.bfp" \
  || fail "the Z-up export came back otherwise: $(cat "$WORK/zup.out")"
diff <(cat "$WORK/summary.want"; echo "note: the glTF was exported with +Y Up off (Z up); its axes were turned back") \
  "$WORK/zup.out" || fail "the Z-up import's summary differs (above)"

# Only the selected objects: theirs come back, the others are kept.
"$ZELKA" import-gltf "$track" "$WORK/edited-sel.glb" "$WORK/sel.bfp" >"$WORK/sel.out" 2>"$WORK/sel.err" \
  || fail "import of the selection: $(cat "$WORK/sel.err")"
grep -qx "  objects changed: Scenery/HILL0" "$WORK/sel.out" \
  && grep -Eqx "  objects moved: CONE0(\.[0-9]+)? \(Cones/CONE0, block 2\)" "$WORK/sel.out" \
  && grep -qx "  vertices moved: 3" "$WORK/sel.out" \
  && grep -qF "it holds only the objects selected in Blender, Limit to Selected Objects), kept as they are: " \
    "$WORK/sel.out" || fail "the selection's summary: $(cat "$WORK/sel.out")"
changes "$track" "$WORK/sel.bfp" >"$WORK/sel.diff"
diff <(grep -E '^[<>]         \[[012]\] x=|-429|-426' "$HERE/blender_edits.expected") "$WORK/sel.diff" \
  || fail "the selection's changes differ from its edits (above)"

# (c) Edits that do not come back, each exported on the way.
cat >"$WORK/faults.json" <<EOF
[
 {"kind": "flip-face", "object": "HILL0", "face": 0},
 {"kind": "set-material", "object": "ROAD0", "face": 0, "material": "GRASS1"},
 {"kind": "export", "path": "$WORK/faces.glb"},
 {"kind": "rotate-object", "object": "HOUSE0", "degrees": 30},
 {"kind": "export", "path": "$WORK/rotated.glb"},
 {"kind": "clear-rotation", "object": "HOUSE0"},
 {"kind": "rotate-mesh", "object": "HOUSE0", "degrees": 90},
 {"kind": "export", "path": "$WORK/turned.glb"},
 {"kind": "separate", "object": "HILL0", "faces": [0, 1, 2, 3]}
]
EOF
blender_trip "$WORK/track.glb" "$WORK/separated.glb" "$WORK/faults.json"
import_of() {
  "$ZELKA" import-gltf "$track" "$WORK/$1.glb" "$WORK/$1.bfp" --keep "$keep" "$WORK/$1_Keep.bfp" \
    >"$WORK/$1.out" 2>"$WORK/$1.err"
}
import_of faces || fail "import of a flipped face: $(cat "$WORK/faces.err")"
cat >"$WORK/faces.want" <<'EOF'
Demo.bfp: no changes imported
Demo_Keep.bfp: no changes
not imported: 1 face flipped in Scenery/HILL0, material changed on Road/ROAD0 (1 face)
EOF
diff "$WORK/faces.want" "$WORK/faces.out" || fail "flipped face and material: the summary differs (above)"
cmp "$track" "$WORK/faces.bfp" || fail "a flipped face changed the big file"
! import_of rotated || fail "an object placed three times, rotated, was imported: $(cat "$WORK/rotated.out")"
grep -Eq "HOUSE0(\.[0-9]+)? \(Objects/HOUSE0, block 1\) was rotated or scaled in Blender" "$WORK/rotated.err" \
  && grep -qF "in Edit Mode instead (select all, then R or S). Its mesh is used by 3 objects" "$WORK/rotated.err" \
  || fail "the rotated object's refusal: $(cat "$WORK/rotated.err")"
[ ! -e "$WORK/rotated.bfp" ] || fail "a refused import wrote a file"
import_of turned || fail "the mesh turned in Edit Mode, as the refusal advises: $(cat "$WORK/turned.err")"
grep -qx "  objects changed: Objects/HOUSE0" "$WORK/turned.out" || fail "the turned mesh: $(cat "$WORK/turned.out")"
! import_of separated || fail "a separated part was imported: $(cat "$WORK/separated.out")"
grep -qE 'Scenery/HILL0 is in the glTF in parts, "HILL0(.001)?" and "HILL0(.001)?" \(separated in Blender\?\): join them back into one object \(select both, Ctrl\+J\)' \
  "$WORK/separated.err" || fail "the separated part's refusal: $(cat "$WORK/separated.err")"
# (d) Scenery added and taken off: a house copied with Shift+D and moved by
# +40, another copied with Alt+D and raised, a third deleted. The copies
# become new blocks (each a copy of its original's bytes, after the model's
# last block); the deleted house is kept, or removed with --delete-missing.
# Each result reads back with no warning, and its own round trip through
# Blender gives it back byte for byte.
cat >"$WORK/scenery.json" <<EOF
[
 {"kind": "duplicate", "model": 2, "block": 1, "offset": [40, 0, 0]},
 {"kind": "duplicate", "model": 2, "block": 3, "offset": [0, 0, 20], "linked": true},
 {"kind": "delete-block", "model": 2, "block": 2}
]
EOF
blender_trip "$WORK/track.glb" "$WORK/scenery.glb" "$WORK/scenery.json"
added="  placements added: Objects/HOUSE0 at (310, 396, -1), Objects/HOUSE0 at (550, 369, -1)"
for mode in kept removed; do
  option=()
  [ "$mode" = removed ] && option=(--delete-missing)
  "$ZELKA" import-gltf "$track" "$WORK/scenery.glb" "$WORK/scenery-$mode.bfp" "${option[@]}" \
    >"$WORK/scenery-$mode.out" 2>"$WORK/scenery-$mode.err" || fail "scenery ($mode): $(cat "$WORK/scenery-$mode.err")"
  grep -qxF "$added" "$WORK/scenery-$mode.out" || fail "the copies ($mode): $(cat "$WORK/scenery-$mode.out")"
  if [ "$mode" = kept ]; then
    grep -qxF "  not in the glTF (deleted in Blender?), kept as they are: Objects/HOUSE0 (block 2)" \
      "$WORK/scenery-$mode.out" || fail "the deleted house kept: $(cat "$WORK/scenery-$mode.out")"
    blocks=6
  else
    grep -qxF "  placements removed: Objects/HOUSE0 (block 2)" "$WORK/scenery-$mode.out" \
      && ! grep -q "not in the glTF" "$WORK/scenery-$mode.out" \
      || fail "the deleted house removed: $(cat "$WORK/scenery-$mode.out")"
    blocks=5
  fi
  "$ZELKA" tree "$WORK/scenery-$mode.bfp" >"$WORK/scenery-$mode.tree" 2>"$WORK/scenery-$mode.warn"
  [ ! -s "$WORK/scenery-$mode.warn" ] || fail "scenery ($mode) reads back with: $(cat "$WORK/scenery-$mode.warn")"
  grep -qx "    Object Info $blocks" "$WORK/scenery-$mode.tree" || fail "scenery ($mode): not $blocks blocks"
  # Every other byte kept in order: the model's block count, the new
  # blocks' bytes after its last block (without block 2's when removed).
  python3 - "$track" "$WORK/scenery-$mode.bfp" "$mode" <<'PY' || fail "scenery ($mode): other bytes changed"
import sys
a, b, mode = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), sys.argv[3]
record = 82  # the synthetic track's block records
start = next(i for i in range(len(a)) if a[i] != b[i])
tail = next(i for i in range(1, len(a) + 1) if a[-i] != b[-i]) - 1
assert len(b) == len(a) + record * (1 if mode == "removed" else 2), (len(a), len(b))
assert b[len(b) - tail:] == a[len(a) - tail:]
print("first change at", start, "last", len(b) - tail, file=sys.stderr)
PY
  "$ZELKA" export-gltf "$WORK/scenery-$mode.bfp" "$WORK/scenery-$mode.glb" >/dev/null 2>&1 \
    || fail "scenery ($mode) exports again"
  blender_trip "$WORK/scenery-$mode.glb" "$WORK/scenery-$mode-same.glb"
  "$ZELKA" import-gltf "$WORK/scenery-$mode.bfp" "$WORK/scenery-$mode-same.glb" "$WORK/scenery-$mode-same.bfp" \
    >"$WORK/scenery-$mode-same.out" 2>&1 || fail "second round trip ($mode): $(cat "$WORK/scenery-$mode-same.out")"
  cmp "$WORK/scenery-$mode.bfp" "$WORK/scenery-$mode-same.bfp" \
    || fail "second round trip ($mode) changed the file: $(cat "$WORK/scenery-$mode-same.out")"
done
# (e) New cubes under "Objects".
for material in ROOF1 Brick; do
  cat >"$WORK/cube-$material.json" <<EOF
[{"kind": "new-cube", "group": "Objects", "name": "SHED", "size": 10, "location": [300, 420, 5],
  "material": "$material"}]
EOF
  blender_trip "$WORK/track.glb" "$WORK/cube-$material.glb" "$WORK/cube-$material.json"
done
"$ZELKA" import-gltf "$track" "$WORK/cube-ROOF1.glb" "$WORK/cube.bfp" >"$WORK/cube.out" 2>"$WORK/cube.err" \
  || fail "the new cube: $(cat "$WORK/cube.err")"
grep -qE "^  objects added: Objects/SHED \([0-9]+ vertices, 12 faces, new block 4\)$" "$WORK/cube.out" \
  || fail "the new cube's summary: $(cat "$WORK/cube.out")"
"$ZELKA" tree "$WORK/cube.bfp" >"$WORK/cube.tree" 2>"$WORK/cube.warn"
[ ! -s "$WORK/cube.warn" ] || fail "the new cube reads back with: $(cat "$WORK/cube.warn")"
grep -qE '^    \[1\] \[SHED\] \[\] Pts=[0-9]+ Polys=12$' "$WORK/cube.tree" || fail "the new cube's sub-object"
"$ZELKA" export-gltf "$WORK/cube.bfp" "$WORK/cube-again.glb" --textures "$game/Data/BFAs/Demo.bfa" >/dev/null 2>&1 \
  || fail "the new cube exports again"
blender_trip "$WORK/cube-again.glb" "$WORK/cube-same.glb"
"$ZELKA" import-gltf "$WORK/cube.bfp" "$WORK/cube-same.glb" "$WORK/cube-same.bfp" >"$WORK/cube-same.out" 2>&1 \
  || fail "the new cube's second round trip: $(cat "$WORK/cube-same.out")"
cmp "$WORK/cube.bfp" "$WORK/cube-same.bfp" || fail "the new cube's second round trip: $(cat "$WORK/cube-same.out")"
! "$ZELKA" import-gltf "$track" "$WORK/cube-Brick.glb" "$WORK/brick.bfp" >/dev/null 2>"$WORK/brick.err" \
  || fail "a cube with a material of its own was imported"
grep -qF 'the object "SHED" has the material "Brick", which is not a texture of this track' "$WORK/brick.err" \
  || fail "the foreign material's refusal: $(cat "$WORK/brick.err")"
# (f) All of HILL0's faces separated (P) and the new object moved: it is
# HILL0, moved, never a second copy; the emptied HILL0 is named in a note. A
# cube beside the groups (as Blender's start-up cube) is not imported, and
# the summary says so before telling how it would be added.
cat >"$WORK/separate-all.json" <<EOF
[{"kind": "separate", "object": "HILL0", "faces": "all"},
 {"kind": "move-object", "object": "HILL0.001", "offset": [4, 0, 0]},
 {"kind": "new-cube", "group": null, "name": "Cube", "size": 2, "location": [0, 0, 0], "material": "Material"}]
EOF
blender_trip "$WORK/track.glb" "$WORK/separate-all.glb" "$WORK/separate-all.json"
"$ZELKA" import-gltf "$track" "$WORK/separate-all.glb" "$WORK/separate-all.bfp" --keep "$keep" \
  "$WORK/separate-all_Keep.bfp" >"$WORK/separate-all.out" 2>"$WORK/separate-all.err" \
  || fail "all faces separated: $(cat "$WORK/separate-all.err")"
cat >"$WORK/separate-all.want" <<'EOF'
Demo.bfp:
  objects moved: HILL0.001 (Scenery/HILL0)
  vertices moved: 0
  U/Vs changed: 0
  vertices added: 0
  faces added: 0
  faces removed: 0
Demo_Keep.bfp: no changes
not imported: object "Cube" (not under one of the track's groups, so no model of the track takes it; to add it to the track as a new object, move it under "Scenery", "Road", "Objects", "Barriers", "Cones", "Walls", "Trees" in Blender's Outliner and export again)
note: "HILL0" has no faces left (separated in Blender?), so "HILL0.001" is Scenery/HILL0
EOF
diff "$WORK/separate-all.want" "$WORK/separate-all.out" || fail "all faces separated: the summary differs (above)"
[ "$(stat -c %s "$WORK/separate-all.bfp")" = "$(stat -c %s "$track")" ] \
  || fail "all faces separated: the big file's size changed (a second copy?)"
changes "$track" "$WORK/separate-all.bfp" >"$WORK/separate-all.diff"
[ "$(grep -c '^<' "$WORK/separate-all.diff")" -ge 1 ] && ! grep -q 'HILL0\|Pts=' "$WORK/separate-all.diff" \
  || fail "all faces separated: more than HILL0's block changed: $(cat "$WORK/separate-all.diff")"
echo "1 passed, 0 failed"

