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
  done < <(find "$WORK/$size" -type f)
done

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
echo "1 passed, 0 failed"
