#!/usr/bin/env bash
# The zelka tool on big files and models: synth, copy, tree, info, exit codes.
set -euo pipefail
ZELKA=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

for size in small large; do
  "$ZELKA" synth "$WORK/$size" --size $size >/dev/null
  # Deterministic for the same arguments.
  "$ZELKA" synth "$WORK/$size-again" --size $size >/dev/null
  cmp "$WORK/$size/Data/BigFiles/Tracks/Demo.bfp" "$WORK/$size-again/Data/BigFiles/Tracks/Demo.bfp" \
    || fail "synth $size is not deterministic"
  # Every file synth makes that the program writes copies byte for byte
  # (lap and damage files are only ever read).
  while IFS= read -r f; do
    case "$f" in *.lap|*.dam) continue ;; esac
    "$ZELKA" copy "$f" "$WORK/copy.out" || fail "copy $f"
    cmp "$f" "$WORK/copy.out" || fail "copy of $f differs"
    rm "$WORK/copy.out"
  done < <(find "$WORK/$size" -type f)
done

# A track whose name holds "_keep": its big file is read, copied and
# replaced as the big file it is, and the tool says that its name misleads.
"$ZELKA" synth "$WORK/castle" --track Castle_keep >/dev/null
CASTLE="$WORK/castle/Data/BigFiles/Tracks/Castle_keep.bfp"
cp "$CASTLE" "$WORK/castle.orig"
"$ZELKA" copy "$CASTLE" "$WORK/castle.out" 2>"$WORK/err" || fail "copy of Castle_keep.bfp"
cmp "$CASTLE" "$WORK/castle.out" || fail "Castle_keep.bfp copied as a keep file"
grep -q "^warning: .*Castle_keep.bfp is named as a keep file but holds models" "$WORK/err" \
  || fail "no word on the misleading name: $(cat "$WORK/err")"
grep -q Mismatch "$WORK/err" && fail "Castle_keep.bfp read as a keep file: $(cat "$WORK/err")"
"$ZELKA" copy "$CASTLE" "$CASTLE" 2>/dev/null || fail "copy of Castle_keep.bfp over itself"
cmp "$CASTLE" "$WORK/castle.orig" || fail "Castle_keep.bfp replaced by other bytes"
"$ZELKA" tree "$CASTLE" >"$WORK/tree.txt" 2>/dev/null || fail "tree of Castle_keep.bfp"
[ "$(head -1 "$WORK/tree.txt")" = "Zelka File $CASTLE" ] || fail "tree of Castle_keep.bfp: $(head -1 "$WORK/tree.txt")"
# Its keep file is a keep file.
"$ZELKA" copy "$WORK/castle/Data/BigFiles/Data/Castle_keep_Keep.bfp" "$WORK/castle-keep.out" 2>"$WORK/err" \
  || fail "copy of Castle_keep_Keep.bfp"
cmp "$WORK/castle/Data/BigFiles/Data/Castle_keep_Keep.bfp" "$WORK/castle-keep.out" || fail "keep copy differs"
[ -s "$WORK/err" ] && fail "keep copy warned: $(cat "$WORK/err")"

TRACK="$WORK/small/Data/BigFiles/Tracks/Demo.bfp"
"$ZELKA" tree "$TRACK" >"$WORK/tree.txt"
first=$(head -1 "$WORK/tree.txt")
[ "$first" = "Zelka File $TRACK" ] || fail "tree's first line: $first"
grep -q '^  subFiles = 1 of 7 Road$' "$WORK/tree.txt" || fail "tree lacks the road model"
grep -q 'subTree Not Loaded' "$WORK/tree.txt" && fail "tree prints placeholders"
grep -q '^      Points$' "$WORK/tree.txt" || fail "tree does not expand sub-objects"
"$ZELKA" info "$WORK/large/Data/BigFiles/Tracks/Demo.bfp" >"$WORK/info.txt"
grep -q '^polygons: 2[89][0-9][0-9][0-9][0-9]$' "$WORK/info.txt" \
  || fail "large track size"

# Exit codes: usage 2, failure 1 without an output file.
set +e
"$ZELKA" >/dev/null 2>&1; [ $? -eq 2 ] || fail "no command should be a usage error"
"$ZELKA" copy onlyone >/dev/null 2>&1; [ $? -eq 2 ] || fail "copy with one argument"
"$ZELKA" frobnicate x >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown command"
"$ZELKA" tree "$WORK/none.bfp" >/dev/null 2>"$WORK/err"; [ $? -eq 1 ] || fail "missing file"
grep -q "^error: .*none.bfp" "$WORK/err" || fail "missing file message: $(cat "$WORK/err")"
"$ZELKA" copy "$WORK/none.bfp" "$WORK/out.bfp" >/dev/null 2>&1; [ $? -eq 1 ] || fail "copy of missing file"
[ -e "$WORK/out.bfp" ] && fail "failed copy left an output file"
"$ZELKA" copy "$TRACK" "$WORK/no/such/dir/out.bfp" >/dev/null 2>"$WORK/err"; [ $? -eq 1 ] || fail "unwritable target"
grep -q "out.bfp" "$WORK/err" || fail "write failure does not name the file"
set -e

# Every command answers --help (and "help COMMAND", "/?") with its usage on
# standard output, exit 0.
for cmd in tree copy info synth export-csv ai-remove ai-insert ai-copy-best export-ppm import-ppm \
  export-obj export-gltf import-gltf; do
  for ask in "$cmd --help" "$cmd -h" "$cmd /?" "help $cmd" "$cmd x --help"; do
    # shellcheck disable=SC2086
    "$ZELKA" $ask >"$WORK/out" 2>"$WORK/err" || fail "zelka $ask: exit $?"
    [ -s "$WORK/err" ] && fail "zelka $ask printed on standard error: $(head -2 "$WORK/err")"
    [ "$(head -1 "$WORK/out")" = "usage:" ] || fail "zelka $ask: $(head -1 "$WORK/out")"
    grep -q "^  zelka $cmd\( \|$\)" "$WORK/out" || fail "zelka $ask does not show its usage"
    # A command may have more than one form (import-gltf OUT and --in-place).
    if awk -v c="$cmd" '/^  zelka / && $2 != c { other = 1 } END { exit !other }' "$WORK/out"; then
      fail "zelka $ask shows other commands"
    fi
  done
done
for ask in --help -h /? help; do
  "$ZELKA" $ask >"$WORK/out" 2>&1 || fail "zelka $ask: exit $?"
  grep -q '^  zelka import-gltf ' "$WORK/out" || fail "zelka $ask does not list every command"
done
set +e
"$ZELKA" help frobnicate >/dev/null 2>&1; [ $? -eq 2 ] || fail "help of an unknown command"
"$ZELKA" frobnicate --help >/dev/null 2>&1; [ $? -eq 2 ] || fail "--help of an unknown command"
set -e

# A game file written over is kept in "ZelkaEditor Backups" beside it first,
# and the tool says so on standard output; a file written anew gets none.
# The first backup is also kept as the original, which later runs leave as
# it is; both are the old file under other names (hard links), not copies.
original_kept() { # FILE: the line the first backup of FILE adds
  echo "The file as it was before this program first replaced it is kept as $(dirname "$1")/ZelkaEditor Backups/$(basename "$1").original.bak until you delete it"
}
G="$WORK/small"
KEEP="$G/Data/BigFiles/Data/Demo_Keep.bfp"
ARCHIVE="$G/Data/BFAs/Demo.bfa"
mkdir -p "$WORK/ppm" && "$ZELKA" export-ppm "$ARCHIVE" "$WORK/ppm/t.ppm" >/dev/null || fail "export-ppm"
"$ZELKA" export-gltf "$TRACK" "$WORK/t.glb" --keep "$KEEP" >/dev/null 2>&1 || fail "export-gltf"
O="$WORK/over"
# NAME SOURCE (copied to $O/NAME first) and the command, @T@ the copy.
while IFS='|' read -r name source args; do
  rm -rf "$O" && mkdir -p "$O"
  cp "$source" "$O/$name"
  cp "$source" "$WORK/before"
  # shellcheck disable=SC2086
  "$ZELKA" ${args//@T@/$O\/$name} >"$WORK/out" 2>"$WORK/err" || fail "$args: $(cat "$WORK/err")"
  bak="$O/ZelkaEditor Backups/$name.1.bak"
  original="$O/ZelkaEditor Backups/$name.original.bak"
  cmp -s "$bak" "$WORK/before" || fail "$name: no backup of the file as it was ($args)"
  grep -qxF "Backup of $O/$name kept as $bak" "$WORK/out" && grep -qxF "$(original_kept "$O/$name")" "$WORK/out" ||
    fail "$name: backup not named: $(cat "$WORK/out")"
  [ "$(find "$O/ZelkaEditor Backups" -type f | wc -l)" = 2 ] || fail "$name: more than a backup and the original"
  [ "$bak" -ef "$original" ] && [ "$(stat -c %h "$bak")" = 2 ] || fail "$name: the backups are not the old file"
  # A second run keeps a second backup; the original stays as it was.
  "$ZELKA" ${args//@T@/$O\/$name} >"$WORK/out" 2>&1 || fail "$args again"
  [ -f "$O/ZelkaEditor Backups/$name.2.bak" ] || fail "$name: the second run kept no backup"
  grep -q original "$WORK/out" && fail "$name: the second run named an original: $(cat "$WORK/out")"
  cmp -s "$original" "$WORK/before" || fail "$name: the original changed"
done <<ROWS
Demo.bfp|$TRACK|copy $TRACK @T@
Demo_Keep.bfp|$KEEP|copy $KEEP @T@
Demo.bfa|$ARCHIVE|copy $ARCHIVE @T@
Demo_Keep.bfp|$KEEP|ai-remove @T@ 1 3 @T@
Demo_Keep.bfp|$KEEP|ai-insert @T@ 1 3 @T@
Demo_Keep.bfp|$KEEP|ai-copy-best @T@ 2 @T@
Demo.bfa|$ARCHIVE|import-ppm @T@ 0 $WORK/ppm/t.ppm @T@
ROWS
# import-gltf over both its inputs writes what changed, a backup kept of it;
# an unchanged file is not written and gets none.
python3 "$(dirname "$0")/zelka_glb.py" move-house "$WORK/t.glb" "$WORK/moved.glb"
for glb in t moved; do
  rm -rf "$O" && mkdir -p "$O" && cp "$TRACK" "$KEEP" "$O/"
  "$ZELKA" import-gltf "$O/Demo.bfp" "$WORK/$glb.glb" "$O/Demo.bfp" --keep "$O/Demo_Keep.bfp" "$O/Demo_Keep.bfp" \
    >"$WORK/out" 2>"$WORK/err" || fail "import-gltf $glb.glb over its inputs: $(cat "$WORK/err")"
  cmp -s "$KEEP" "$O/Demo_Keep.bfp" || fail "import-gltf $glb.glb changed the keep file"
  [ ! -e "$O/ZelkaEditor Backups/Demo_Keep.bfp.1.bak" ] || fail "import-gltf $glb.glb kept the unchanged keep file"
done
grep -qxF "Backup of $O/Demo.bfp kept as $O/ZelkaEditor Backups/Demo.bfp.1.bak" "$WORK/out" &&
  grep -qxF "$(original_kept "$O/Demo.bfp")" "$WORK/out" ||
  fail "import-gltf: the track's backup not named: $(cat "$WORK/out")"
cmp -s "$O/ZelkaEditor Backups/Demo.bfp.1.bak" "$TRACK" || fail "import-gltf: no backup of the track as it was"
cmp -s "$O/Demo.bfp" "$TRACK" && fail "import-gltf of moved.glb wrote no change"
# No backup can be kept (its folder's name is taken by a file): nothing is
# written, and the error says why.
rm -rf "$O" && mkdir -p "$O" && cp "$KEEP" "$O/Demo_Keep.bfp" && : >"$O/ZelkaEditor Backups"
set +e
"$ZELKA" ai-remove "$O/Demo_Keep.bfp" 1 3 "$O/Demo_Keep.bfp" >/dev/null 2>"$WORK/err"; [ $? -eq 1 ] || fail "failed backup: exit"
set -e
grep -q "^error: Could not keep a backup of $O/Demo_Keep.bfp: .*; $O/Demo_Keep.bfp is left as it was$" "$WORK/err" \
  || fail "failed backup message: $(cat "$WORK/err")"
cmp -s "$KEEP" "$O/Demo_Keep.bfp" || fail "written over without a backup"
echo "1 passed, 0 failed"
