#!/usr/bin/env bash
# zelka import-gltf --in-place and --json: the track's own files replaced as
# one set, only those that change, each with a backup; refusals and
# failures write nothing and keep no backup. The edited glTF is the export
# with a house moved (a node's translation changed, as Blender writes it).
set -euo pipefail
ZELKA=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$ZELKA" synth "$WORK/pristine" >/dev/null
T=Data/BigFiles/Tracks/Demo.bfp
K=Data/BigFiles/Data/Demo_Keep.bfp
"$ZELKA" export-gltf "$WORK/pristine/$T" "$WORK/track.glb" --keep "$WORK/pristine/$K" >/dev/null
# The house of the second placement moved by 5 along x.
python3 "$(dirname "$0")/zelka_glb.py" move-house "$WORK/track.glb" "$WORK/moved.glb"

fresh() { rm -rf "$WORK/game"; cp -r "$WORK/pristine" "$WORK/game"; }
backups() { find "$WORK/game" -path '*ZelkaEditor Backups*' -type f | sed "s|$WORK/game/||" | sort | tr '\n' ' '; }
unchanged() { diff -r "$WORK/pristine" "$WORK/game" >/dev/null || fail "$1: the game folder changed"; }
run() { # run NAME EXPECTED-EXIT zelka-arguments...
  local name=$1 want=$2; shift 2
  set +e; "$ZELKA" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err"; local rc=$?; set -e
  [ "$rc" = "$want" ] || fail "$name: exit $rc, not $want: $(cat "$WORK/$name.err")"
}
g="$WORK/game"

# Only the big file changes: it alone is replaced, with a backup.
fresh
run moved 0 import-gltf "$g/$T" "$WORK/moved.glb" --in-place --keep "$g/$K"
cmp "$WORK/pristine/$K" "$g/$K" || fail "the unchanged keep file was rewritten"
cmp "$WORK/pristine/$T" "$g/Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.1.bak" || fail "no backup of the big file"
[ "$(backups)" = "Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.1.bak Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.original.bak " ] ||
  fail "backups: $(backups)"
"$ZELKA" import-gltf "$WORK/pristine/$T" "$WORK/moved.glb" "$WORK/byhand.bfp" >/dev/null
cmp "$WORK/byhand.bfp" "$g/$T" || fail "in place writes another big file than OUT"
cat >"$WORK/moved.want" <<EOF
Demo.bfp:
  objects moved: HOUSE0 (Objects/HOUSE0, block 2)
  vertices moved: 0
  U/Vs changed: 0
  vertices added: 0
  faces added: 0
  faces removed: 0
Demo_Keep.bfp: no changes
Backup of $g/$T kept as $g/Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.1.bak
The file as it was before this program first replaced it is kept as $g/Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.original.bak until you delete it
Saved $g/$T
EOF
diff "$WORK/moved.want" "$WORK/moved.out" || fail "the human output (above)"

# The same glTF again: the big file changed since the export.
cp "$g/$T" "$WORK/written.bfp"
run again 1 import-gltf "$g/$T" "$WORK/moved.glb" --in-place --keep "$g/$K" --json
python3 - "$WORK/again.out" <<'PY' || fail "the refusal's JSON: $(cat "$WORK/again.out")"
import json, sys
r = json.loads(open(sys.argv[1]).read())
assert r["ok"] is False and "digest differs" in r["error"], r
assert r["bigfile"]["name"] == "Demo.bfp" and r["bigfile"]["written"] is False, r
assert r["bigfile"]["digest"] != r["keep"]["digest"], r
PY
grep -q "^error: .*digest differs" "$WORK/again.err" || fail "the refusal is not on standard error"
run forced 0 import-gltf "$g/$T" "$WORK/moved.glb" --in-place --keep "$g/$K" --force --json
cmp "$WORK/written.bfp" "$g/$T" || fail "a forced write of no changes changed the big file"
[ "$(backups)" = "Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.1.bak Data/BigFiles/Tracks/ZelkaEditor Backups/Demo.bfp.original.bak " ] ||
  fail "backups: $(backups)"

# Unedited: a dry run and a write change nothing and keep no backup.
fresh
for extra in --dry-run ""; do
  run unedited 0 import-gltf "$g/$T" "$WORK/track.glb" --in-place --keep "$g/$K" $extra --json
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); assert r["ok"] and not r["bigfile"]["written"] and r["lines"]==["Demo.bfp: no changes","Demo_Keep.bfp: no changes"], r' \
    "$WORK/unedited.out" || fail "unedited $extra: $(cat "$WORK/unedited.out")"
  unchanged "unedited $extra"
done
[ -z "$(backups)" ] || fail "an unedited write kept backups: $(backups)"

# What cannot be written leaves everything as it was, without backups.
fresh
chmod a-w "$g/$T"
run readonly 1 import-gltf "$g/$T" "$WORK/moved.glb" --in-place --keep "$g/$K"
grep -q "read-only" "$WORK/readonly.err" || fail "read-only: $(cat "$WORK/readonly.err")"
chmod u+w "$g/$T"
unchanged "a read-only big file"
[ -z "$(backups)" ] || fail "backups of a file not written: $(backups)"
touch "$g/Data/BigFiles/Tracks/ZelkaEditor Backups"
run nobackup 1 import-gltf "$g/$T" "$WORK/moved.glb" --in-place
grep -q "no backup of .*Demo.bfp could be kept" "$WORK/nobackup.err" || fail "no backup: $(cat "$WORK/nobackup.err")"
rm "$g/Data/BigFiles/Tracks/ZelkaEditor Backups"
unchanged "a backup that cannot be kept"

# Wrong arguments: the usage, exit 2.
run usage1 2 import-gltf "$g/$T" "$WORK/moved.glb" "$WORK/out.bfp" --in-place
run usage2 2 import-gltf "$g/$T" "$WORK/moved.glb" --in-place --keep
grep -q "^usage:" "$WORK/usage2.err" || fail "no usage"
unchanged "wrong arguments"
[ ! -e "$WORK/out.bfp" ] || fail "a usage error wrote a file"

# --json with OUT: written as new files, the summary says so.
run outjson 0 import-gltf "$g/$T" "$WORK/moved.glb" "$WORK/out.bfp" --keep "$g/$K" "$WORK/out_Keep.bfp" --json
cmp "$WORK/byhand.bfp" "$WORK/out.bfp" && cmp "$g/$K" "$WORK/out_Keep.bfp" || fail "--json with OUT"
python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); assert r["bigfile"]["written"] and r["keep"]["written"] and r["bigfile"]["backup"]=="", r' \
  "$WORK/outjson.out" || fail "--json with OUT: $(cat "$WORK/outjson.out")"
unchanged "writing to OUT"
echo "1 passed, 0 failed"
