#!/usr/bin/env bash
# Texture archives, damage and lap files and the OBJ export through the zelka
# tool, checked with real image and model readers where files leave the tool.
set -euo pipefail
ZELKA=$1
SCRATCH=$2
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
cd "$SCRATCH"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in pnmfile identify assimp; do
  command -v "$tool" >/dev/null || fail "$tool is missing: install netpbm, imagemagick and assimp-utils (scripts/setup.sh)"
done

"$ZELKA" synth small >/dev/null
"$ZELKA" synth large --size large >/dev/null
BFAS=small/Data/BFAs

# Every archive the generator makes is written back byte for byte.
for a in small/Data/BFAs/*.bfa large/Data/BFAs/*.bfa; do
  "$ZELKA" copy "$a" copy.bfa 2>copy.err || fail "copy $a"
  cmp -s "$a" copy.bfa || fail "copy of $a differs"
  [ -s copy.err ] && fail "copy of $a printed on standard error: $(head -3 copy.err)"
done
"$ZELKA" copy --verbose $BFAS/Demo.bfa copy.bfa 2>copy.err || fail "verbose copy"
grep -q '^Writing files 0 - ' copy.err || fail "no Writing files line with --verbose"
[ "$("$ZELKA" info large/Data/BFAs/Demo.bfa | grep -c ': 256 x 256,')" = 64 ] || fail "large archive is not 64 images of 256 x 256"

# Tree texts of the three kinds.
"$ZELKA" tree $BFAS/Demo.bfa >tree.txt
[ "$(head -1 tree.txt)" = "Zelka File $BFAS/Demo.bfa" ] || fail "archive tree head: $(head -1 tree.txt)"
grep -q '^  Image\[0\] GRASS1 (64 64) ' tree.txt || fail "archive image entry"
"$ZELKA" tree small/Data/Data/Standard.dam >dam.txt
[ "$(head -1 dam.txt)" = "Zelka Damage File small/Data/Data/Standard.dam" ] || fail "damage tree head"
grep -q '^  Damage Data [0-9]' dam.txt || fail "damage data entry"
"$ZELKA" tree small/Laps/Demo.lap >lap.txt
[ "$(head -1 lap.txt)" = "Lap File" ] || fail "lap tree head"
[ "$(grep -c '^  \[' lap.txt)" = 400 ] || fail "lap records"
set +e
"$ZELKA" copy small/Laps/Demo.lap x.lap 2>/dev/null; rc=$?
set -e
[ $rc = 1 ] || fail "copy of a lap file should fail with 1, got $rc"

# Export: one PPM per image that real tools read at the right size.
mkdir -p ppm
"$ZELKA" export-ppm $BFAS/Demo.bfa ppm/track.ppm >exported.txt
n=$("$ZELKA" info $BFAS/Demo.bfa | sed -n 's/^images: //p')
[ "$(wc -l <exported.txt)" = "$n" ] || fail "export wrote $(wc -l <exported.txt) files for $n images"
"$ZELKA" info $BFAS/Demo.bfa | sed -n 's/^image \([0-9]*\) ([^)]*): \([0-9]*\) x \([0-9]*\),.*/\1 \2 \3/p' |
while read -r i w h; do
  f=ppm/track_$i.ppm
  pnmfile "$f" | grep -q "PPM raw, $w by $h  maxval 255" || fail "pnmfile $f: $(pnmfile "$f")"
  [ "$(identify -format '%m %w %h' "$f")" = "PPM $w $h" ] || fail "identify $f"
done

# Import of every image without palette reset leaves the archive unchanged.
for ((i = 0; i < n; i++)); do
  "$ZELKA" import-ppm $BFAS/Demo.bfa $i ppm/track.ppm back.bfa 2>/dev/null || fail "import $i"
  cmp -s $BFAS/Demo.bfa back.bfa || fail "import of image $i changed the archive"
done
# With a palette reset the picture stays the same.
"$ZELKA" import-ppm $BFAS/Demo.bfa 2 ppm/track.ppm reset.bfa --reset-palette 2>reset.err || fail "import with reset"
grep -q 'Do want to override the color palette \[yes\]' reset.err || fail "palette question not asked"
mkdir -p again
"$ZELKA" export-ppm reset.bfa again/track.ppm >/dev/null
cmp -s ppm/track_2.ppm again/track_2.ppm || fail "palette reset changed the picture"

# An image tool's own PPM goes in as well.
convert ppm/track_0.ppm -flip ppm/flip_0.ppm
"$ZELKA" import-ppm $BFAS/Demo.bfa 0 ppm/flip.ppm flipped.bfa 2>/dev/null || fail "import of ImageMagick's PPM"
"$ZELKA" export-ppm flipped.bfa again/flip.ppm >/dev/null
cmp -s ppm/flip_0.ppm again/flip_0.ppm || fail "ImageMagick's picture did not come through"

# Failures leave no output and say why.
set +e
"$ZELKA" import-ppm $BFAS/Demo.bfa 0 ppm/none.ppm out.bfa 2>err.txt; rc=$?
set -e
[ $rc = 1 ] && [ ! -e out.bfa ] || fail "missing PPM: rc $rc"
grep -q "^warning: Can't find Image ppm/none_0.ppm" err.txt || fail "missing PPM message: $(cat err.txt)"
cp ppm/track_2.ppm ppm/wrong_0.ppm
set +e
"$ZELKA" import-ppm $BFAS/Demo.bfa 0 ppm/wrong.ppm out.bfa 2>err.txt; rc=$?
set -e
[ $rc = 1 ] && [ ! -e out.bfa ] || fail "wrong size: rc $rc"
grep -q '^warning: Bad Image size in ppm/wrong_0.ppm' err.txt || fail "wrong size message: $(cat err.txt)"
for args in "$BFAS/Demo.bfa" "$BFAS/Demo.bfa x ppm/track.ppm out.bfa" "$BFAS/Demo.bfa 0 ppm/track.ppm out.bfa --bogus"; do
  set +e
  # shellcheck disable=SC2086
  "$ZELKA" import-ppm $args 2>/dev/null; rc=$?
  set -e
  [ $rc = 2 ] || fail "import-ppm $args: expected usage error, got $rc"
done
set +e
"$ZELKA" import-ppm $BFAS/Demo.bfa 99 ppm/track.ppm out.bfa 2>/dev/null; rc=$?
set -e
[ $rc = 1 ] || fail "image index out of range: rc $rc"

# OBJ export: a real reader loads it and counts the faces we wrote, all triangles.
for size in small large; do
  faces=$("$ZELKA" export-obj $size/Data/BigFiles/Tracks/Demo.bfp $size.obj | sed -n 's/^faces: //p')
  [ "$faces" -gt 0 ] || fail "no faces written"
  [ "$(grep -c '^f [0-9]* [0-9]* [0-9]*$' $size.obj)" = "$faces" ] || fail "face lines of $size.obj"
  assimp info $size.obj >assimp.txt 2>&1 || fail "assimp cannot load $size.obj: $(tail -3 assimp.txt)"
  if grep -qi 'error' assimp.txt; then fail "assimp reports an error for $size.obj"; fi
  # Without post-processing the reader shows the faces exactly as written.
  assimp info $size.obj -r >raw.txt 2>&1 || fail "assimp raw import of $size.obj"
  grep -q "^Faces: *$faces\$" raw.txt || fail "assimp counts $(grep '^Faces' raw.txt) in $size.obj, we wrote $faces"
  grep -q '^Primitive Types: *triangles$' raw.txt || fail "assimp sees $(grep '^Primitive' raw.txt) in $size.obj"
done
set +e
"$ZELKA" export-obj small/Data/BigFiles/Tracks/Demo.bfp 2>/dev/null; rc=$?
set -e
[ $rc = 2 ] || fail "export-obj without OUT: expected 2, got $rc"

echo "archive checks passed"
