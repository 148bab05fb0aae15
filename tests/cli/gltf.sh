#!/usr/bin/env bash
# zelka export-gltf (and import-gltf of its output) checked by real readers: the small and the large
# synthetic track, with textures and keep file, pass the Khronos glTF
# validator without errors and assimp reads them; missing textures are
# named; usage errors and failures leave no file.
#
# The validator comes from npm (gltf-validator), installed with the
# machine's npm into the build folder the first time.
set -euo pipefail
ZELKA=$1
WORK=$2
BUILD=$(cd "$(dirname "$WORK")/.." && pwd)
VALIDATOR_VERSION=2.0.0-dev.3.10
rm -rf "$WORK"
mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v node >/dev/null && command -v npm >/dev/null || fail "node and npm are needed (scripts/setup.sh)"
command -v assimp >/dev/null || fail "assimp is needed (assimp-utils, scripts/setup.sh)"
if [ ! -f "$BUILD/node_modules/gltf-validator/package.json" ]; then
  npm install --prefix "$BUILD" --no-save --no-audit --no-fund --loglevel=error \
    "gltf-validator@$VALIDATOR_VERSION" >"$WORK/npm.log" 2>&1 || fail "npm install gltf-validator: $(cat "$WORK/npm.log")"
fi

# validate FILE: the validator's report in one line; fails on any error.
validate() {
  NODE_PATH="$BUILD/node_modules" node -e '
    const fs = require("fs");
    const validator = require("gltf-validator");
    const file = process.argv[1];
    validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {uri: file, maxIssues: 20})
      .then((r) => {
        const i = r.issues;
        console.log(`${file}: ${i.numErrors} errors, ${i.numWarnings} warnings, ${i.numInfos} infos, ${i.numHints} hints`);
        for (const m of i.messages) console.log(`  ${m.severity} ${m.code} ${m.pointer || ""} ${m.message}`);
        process.exit(i.numErrors === 0 ? 0 : 1);
      })
      .catch((e) => { console.error(e); process.exit(1); });' "$1" || fail "$1 does not pass the glTF validator"
}

for size in small large; do
  game="$WORK/$size"
  "$ZELKA" synth "$game" --size "$size" >/dev/null
  out="$WORK/$size.glb"
  "$ZELKA" export-gltf "$game/Data/BigFiles/Tracks/Demo.bfp" "$out" \
    --textures "$game/Data/BFAs/Demo.bfa" --keep "$game/Data/BigFiles/Data/Demo_Keep.bfp" \
    >"$WORK/$size.out" 2>"$WORK/$size.err" || fail "export of the $size track: $(cat "$WORK/$size.err")"
  grep -q "^images: [1-9]" "$WORK/$size.out" || fail "$size: no textures embedded: $(cat "$WORK/$size.out")"
  grep -q "^physical triangles: [1-9]" "$WORK/$size.out" || fail "$size: no physical mesh"
  ! grep -q "^warning:" "$WORK/$size.err" || fail "$size: $(grep "^warning:" "$WORK/$size.err")"
  validate "$out"
  assimp info "$out" >"$WORK/$size.assimp" 2>&1 || fail "assimp cannot read $out: $(tail -5 "$WORK/$size.assimp")"
  grep -q "Textures (embed.): *[1-9]" "$WORK/$size.assimp" || fail "assimp finds no embedded textures in $out"
  faces=$(sed -n 's/^triangles: //p' "$WORK/$size.out")
  obj=$("$ZELKA" export-obj "$game/Data/BigFiles/Tracks/Demo.bfp" "$WORK/$size.obj" | sed -n 's/^faces: //p')
  [ "$faces" = "$obj" ] || fail "$size: $faces triangles, the Wavefront export has $obj faces"
done

# Only the car's archive: the track's textures are named as missing and the
# polygons keep their colours.
game="$WORK/small"
"$ZELKA" export-gltf "$game/Data/BigFiles/Tracks/Demo.bfp" "$WORK/plain.glb" \
  --textures "$game/Data/BFAs/MainCar7.bfa" >"$WORK/plain.out" 2>"$WORK/plain.err"
grep -q "^warning: not in the texture archives, drawn in their colours: " "$WORK/plain.err" \
  || fail "missing textures not named: $(cat "$WORK/plain.err")"
grep -q "^images: 0" "$WORK/plain.out" || fail "images embedded from the wrong archive"
validate "$WORK/plain.glb"

# Usage errors (exit 2) and failures (exit 1) write nothing.
expect_exit() {
  local want=$1 out=$2
  shift 2
  set +e
  "$ZELKA" "$@" >/dev/null 2>"$WORK/err"
  local rc=$?
  set -e
  [ "$rc" -eq "$want" ] || fail "zelka $* gave exit $rc, not $want: $(cat "$WORK/err")"
  [ ! -e "$out" ] || fail "zelka $* left $out"
}
track="$game/Data/BigFiles/Tracks/Demo.bfp"
expect_exit 2 "$WORK/u.glb" export-gltf "$track"
expect_exit 2 "$WORK/u.glb" export-gltf "$track" "$WORK/u.glb" --keep
expect_exit 2 "$WORK/u.glb" export-gltf "$track" "$WORK/u.glb" --colour red
expect_exit 1 "$WORK/f.glb" export-gltf "$WORK/no-such.bfp" "$WORK/f.glb"
expect_exit 1 "$WORK/f.glb" export-gltf "$track" "$WORK/f.glb" --textures "$WORK/no-such.bfa"
expect_exit 1 "$WORK/no/f.glb" export-gltf "$track" "$WORK/no/f.glb"
grep -qF "$WORK/no/f.glb" "$WORK/err" || fail "the error does not name the file: $(cat "$WORK/err")"

# import-gltf: the export read straight back writes the very files; a glTF
# of another track is refused and nothing is written; usage errors.
keep="$game/Data/BigFiles/Data/Demo_Keep.bfp"
"$ZELKA" export-gltf "$track" "$WORK/own.glb" --keep "$keep" >/dev/null 2>&1
"$ZELKA" import-gltf "$track" "$WORK/own.glb" "$WORK/own.bfp" --keep "$keep" "$WORK/own_Keep.bfp" \
  >"$WORK/own.out" 2>"$WORK/err" || fail "import of the own export: $(cat "$WORK/err")"
cmp "$track" "$WORK/own.bfp" && cmp "$keep" "$WORK/own_Keep.bfp" || fail "the own export did not come back as it was"
expect_exit 1 "$WORK/i.bfp" import-gltf "$track" "$WORK/large.glb" "$WORK/i.bfp"
grep -qF "exported from another big file" "$WORK/err" || fail "no digest refusal: $(cat "$WORK/err")"
grep -qF "its digest differs; --force imports it anyway; nothing written" "$WORK/err" \
  || fail "the digest refusal does not name --force: $(cat "$WORK/err")"
# With --force given, a refusal does not advise it.
expect_exit 1 "$WORK/i.bfp" import-gltf "$track" "$WORK/large.glb" "$WORK/i.bfp" --force
grep -qF "point nowhere in this track; nothing written" "$WORK/err" && ! grep -qF -- "--force" "$WORK/err" \
  || fail "the refusal under --force: $(cat "$WORK/err")"
expect_exit 1 "$WORK/i.bfp" import-gltf "$track" "$WORK/no-such.glb" "$WORK/i.bfp"
expect_exit 2 "$WORK/i.bfp" import-gltf "$track" "$WORK/own.glb"
expect_exit 2 "$WORK/i.bfp" import-gltf "$track" "$WORK/own.glb" "$WORK/i.bfp" --keep "$keep"
echo "1 passed, 0 failed"
