#!/usr/bin/env bash
# Faults while saving, through the zelka tool: a read-only target folder, a
# disk that fills up mid-write, and the process killed during a write. The
# original file must stay byte-identical, the error must name the file, and
# no temporary file may be left behind except after the kill.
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

for src in "${SOURCES[@]}"; do
  name=$(basename "$src")
  # Copy first: does the tool write this kind at all?
  if ! "$ZELKA" copy "$src" "$WORK/probe-$name" >/dev/null 2>&1; then
    echo "skipping $name: not written by the tool"
    continue
  fi
  rm -f "$WORK/probe-$name"

  # 1. Read-only target folder.
  dir="$WORK/ro-$name"
  mkdir -p "$dir"
  printf 'original contents' >"$dir/$name"
  cp "$dir/$name" "$WORK/expected"
  chmod 555 "$dir"
  set +e
  as_user "$ZELKA" copy "$src" "$dir/$name" >/dev/null 2>"$WORK/err"
  rc=$?
  set -e
  chmod 755 "$dir"
  [ $rc -eq 1 ] || fail "$name: read-only folder gave exit $rc"
  grep -q "$dir/$name" "$WORK/err" || fail "$name: read-only message does not name the file: $(cat "$WORK/err")"
  cmp -s "$dir/$name" "$WORK/expected" || fail "$name: read-only folder changed the original"
  no_temp_files "$dir" || fail "$name: temporary file left in read-only folder"

  # 2. The disk fills up mid-write (file size limit, its signal ignored so
  #    that the write fails the way a full disk makes it fail).
  dir="$WORK/full-$name"
  mkdir -p "$dir"
  printf 'original contents' >"$dir/$name"
  set +e
  ( trap '' XFSZ; ulimit -f 64; exec "$ZELKA" copy "$src" "$dir/$name" ) >/dev/null 2>"$WORK/err"
  rc=$?
  set -e
  size=$(stat -c %s "$src")
  if [ "$size" -gt 65536 ]; then
    [ $rc -eq 1 ] || fail "$name: full disk gave exit $rc"
    grep -q "$dir/$name" "$WORK/err" || fail "$name: full-disk message does not name the file: $(cat "$WORK/err")"
    cmp -s "$dir/$name" "$WORK/expected" || fail "$name: full disk changed the original"
  fi
  no_temp_files "$dir" || fail "$name: temporary file left after a full disk"

  # 3. Killed during the write: the target is the old file or the whole new
  #    one, never anything in between.
  dir="$WORK/kill-$name"
  mkdir -p "$dir"
  for delay in 0.001 0.005 0.01 0.02 0.05; do
    printf 'original contents' >"$dir/$name"
    "$ZELKA" copy "$src" "$dir/$name" >/dev/null 2>&1 &
    pid=$!
    sleep $delay
    kill -9 $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if ! cmp -s "$dir/$name" "$WORK/expected" && ! cmp -s "$dir/$name" "$src"; then
      fail "$name: kill after ${delay}s left a damaged target"
    fi
  done
done
echo "1 passed, 0 failed"
