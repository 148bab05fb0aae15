#!/usr/bin/env bash
# Faults while saving, through the zelka tool and so through every core
# writer (big files and models, keep files, texture archives, and the CSV,
# OBJ, glTF and PPM-import outputs): a read-only target folder, a disk that
# fills up mid-write, a read-only target file, and the process killed during a
# write. The original file must stay byte-identical, the error must name the
# file, once (one line per failure), and nothing may be left behind (no
# temporary file except after the kill, no backup folder a failed save
# made). A target that is a link is written through, and stays a link.
set -euo pipefail
ZELKA=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
chmod 755 "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$ZELKA" synth "$WORK/game" --size large >/dev/null
chmod -R a+rX "$WORK/game"
# Every kind of file the tool writes back.
mapfile -t SOURCES < <(find "$WORK/game" -type f \( -name '*.bfp' -o -name '*.m3d' -o -name '*.bfa' \) | sort)
[ ${#SOURCES[@]} -gt 0 ] || fail "no files to save"

# Runs zelka as an ordinary user when we are root, so that folder
# permissions apply.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    "$@"
  fi
}

no_temp_files() { ! find "$1" -name '.*.tmp' | grep -q .; }
# The failure is told once: one line names the file.
told_once() { [ "$(grep -cF "$1" "$WORK/err")" = 1 ]; }

# check_faults NAME CMD...: runs the tool's command CMD, whose output path
# is written @OUT@, into a target called NAME under each fault.
check_faults() {
  local name=$1
  shift
  local probe="$WORK/probe-$name"
  rm -f "$probe"
  # A run without faults gives the new file (and says whether the tool
  # writes this at all).
  if ! "$ZELKA" "${@//@OUT@/$probe}" >/dev/null 2>&1; then
    echo "skipping $name: not written by the tool"
    return
  fi
  local size dir rc
  size=$(stat -c %s "$probe")

  # 1. Read-only target folder.
  dir="$WORK/ro-$name"
  mkdir -p "$dir"
  printf 'original contents' >"$dir/$name"
  cp "$dir/$name" "$WORK/expected"
  chmod 555 "$dir"
  set +e
  as_user "$ZELKA" "${@//@OUT@/$dir/$name}" >/dev/null 2>"$WORK/err"
  rc=$?
  set -e
  chmod 755 "$dir"
  [ $rc -eq 1 ] || fail "$name: read-only folder gave exit $rc"
  grep -qF "$dir/$name" "$WORK/err" || fail "$name: read-only message does not name the file: $(cat "$WORK/err")"
  told_once "$dir/$name" || fail "$name: read-only folder told more than once: $(cat "$WORK/err")"
  cmp -s "$dir/$name" "$WORK/expected" || fail "$name: read-only folder changed the original"
  no_temp_files "$dir" || fail "$name: temporary file left in read-only folder"

  # 2. The disk fills up mid-write (file size limit, its signal ignored so
  #    that the write fails the way a full disk makes it fail).
  dir="$WORK/full-$name"
  mkdir -p "$dir"
  printf 'original contents' >"$dir/$name"
  set +e
  ( trap '' XFSZ; ulimit -f 64; exec "$ZELKA" "${@//@OUT@/$dir/$name}" ) >/dev/null 2>"$WORK/err"
  rc=$?
  set -e
  if [ "$size" -gt 65536 ]; then
    [ $rc -eq 1 ] || fail "$name: full disk gave exit $rc"
    grep -qF "$dir/$name" "$WORK/err" || fail "$name: full-disk message does not name the file: $(cat "$WORK/err")"
    told_once "$dir/$name" || fail "$name: full disk told more than once: $(cat "$WORK/err")"
    cmp -s "$dir/$name" "$WORK/expected" || fail "$name: full disk changed the original"
    [ ! -e "$dir/ZelkaEditor Backups" ] || fail "$name: a failed save left its backup folder"
  fi
  no_temp_files "$dir" || fail "$name: temporary file left after a full disk"

  # 2b. The same with a target that has a second name (its backup is then a
  #     copy, not a link) too big to copy on that disk: the backup fails,
  #     and nothing is left of it.
  dir="$WORK/fullcopy-$name"
  mkdir -p "$dir"
  head -c 100000 /dev/zero >"$dir/$name"
  ln "$dir/$name" "$dir/second-name"
  cp "$dir/$name" "$WORK/expected-big"
  set +e
  ( trap '' XFSZ; ulimit -f 64; exec "$ZELKA" "${@//@OUT@/$dir/$name}" ) >/dev/null 2>"$WORK/err"
  rc=$?
  set -e
  [ $rc -eq 1 ] || fail "$name: full disk (backup copy) gave exit $rc"
  told_once "$dir/$name" || fail "$name: full disk (backup copy) not told once: $(cat "$WORK/err")"
  cmp -s "$dir/$name" "$WORK/expected-big" || fail "$name: full disk (backup copy) changed the original"
  [ ! -e "$dir/ZelkaEditor Backups" ] || fail "$name: a failed backup copy left its folder"
  no_temp_files "$dir" || fail "$name: temporary file left after a full disk (backup copy)"

  # 3. A read-only target file in a writable folder: the rename could replace
  #    it, but the file's mode says it is not to be written, whoever runs
  #    the tool (root included).
  dir="$WORK/rofile-$name"
  mkdir -p "$dir"
  printf 'original contents' >"$dir/$name"
  chmod 444 "$dir/$name"
  set +e
  "$ZELKA" "${@//@OUT@/$dir/$name}" >/dev/null 2>"$WORK/err"
  rc=$?
  set -e
  [ $rc -eq 1 ] || fail "$name: read-only file gave exit $rc"
  grep -qF "$dir/$name is read-only" "$WORK/err" || fail "$name: no read-only message: $(cat "$WORK/err")"
  told_once "$dir/$name" || fail "$name: read-only file told more than once: $(cat "$WORK/err")"
  cmp -s "$dir/$name" "$WORK/expected" || fail "$name: read-only file changed"
  [ "$(stat -c %a "$dir/$name")" = 444 ] || fail "$name: read-only file's mode changed"
  no_temp_files "$dir" || fail "$name: temporary file left beside a read-only file"

  # 4. The target is a link into another folder (as mod managers deploy
  #    game files): the file it points to is written, keeping its mode, and
  #    the link stays a link.
  dir="$WORK/link-$name"
  mkdir -p "$dir/game" "$dir/mods"
  printf 'original contents' >"$dir/mods/$name"
  chmod 640 "$dir/mods/$name"
  ln -s "../mods/$name" "$dir/game/$name"
  "$ZELKA" "${@//@OUT@/$dir/game/$name}" >/dev/null 2>"$WORK/err" || fail "$name: save through a link failed: $(cat "$WORK/err")"
  [ -L "$dir/game/$name" ] || fail "$name: the link was replaced"
  [ "$(readlink "$dir/game/$name")" = "../mods/$name" ] || fail "$name: the link points elsewhere"
  cmp -s "$dir/mods/$name" "$probe" || fail "$name: the linked file was not written"
  [ "$(stat -c %a "$dir/mods/$name")" = 640 ] || fail "$name: the linked file's mode changed"
  no_temp_files "$dir" || fail "$name: temporary file left after a save through a link"

  # 5. Killed during the write: the target is the old file or the whole new
  #    one, never anything in between.
  dir="$WORK/kill-$name"
  mkdir -p "$dir"
  local delay pid
  for delay in 0.001 0.005 0.01 0.02 0.05; do
    printf 'original contents' >"$dir/$name"
    "$ZELKA" "${@//@OUT@/$dir/$name}" >/dev/null 2>&1 &
    pid=$!
    sleep $delay
    kill -9 $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if ! cmp -s "$dir/$name" "$WORK/expected" && ! cmp -s "$dir/$name" "$probe"; then
      fail "$name: kill after ${delay}s left a damaged target"
    fi
  done
  rm -f "$probe"
}

# Every kind of file the tool writes back.
for src in "${SOURCES[@]}"; do
  check_faults "$(basename "$src")" copy "$src" @OUT@
done

# Edited and exported files.
KEEP=$(find "$WORK/game" -name '*_Keep.bfp' | head -1)
MODEL=$(find "$WORK/game" -name '*.m3d' | head -1)
ARCHIVE=$(find "$WORK/game" -name '*.bfa' -size +64k | head -1)
[ -n "$KEEP" ] && [ -n "$MODEL" ] && [ -n "$ARCHIVE" ] || fail "synthetic game lacks a keep file, model or archive"
check_faults edited_Keep.bfp ai-insert "$KEEP" 0 3 @OUT@
check_faults lines.csv export-csv "$KEEP" @OUT@
check_faults model.obj export-obj "$MODEL" @OUT@
TRACK=$(find "$WORK/game" -path '*/Tracks/*.bfp' | head -1)
[ -n "$TRACK" ] || fail "synthetic game lacks a track file"
check_faults track.glb export-gltf "$TRACK" @OUT@ --textures "$ARCHIVE" --keep "$KEEP"
mkdir -p "$WORK/ppm"
"$ZELKA" export-ppm "$ARCHIVE" "$WORK/ppm/pictures.ppm" >/dev/null 2>&1 || fail "export-ppm failed"
chmod -R a+rX "$WORK/ppm"
check_faults imported.bfa import-ppm "$ARCHIVE" 0 "$WORK/ppm/pictures.ppm" @OUT@
echo "1 passed, 0 failed"
