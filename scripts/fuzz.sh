#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each for SECONDS (default 30), seeded
# with the files of a synthetic game and the kept regression inputs. A
# finding fails the run; its input is left in fuzz-out/TARGET/.
#   fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-30}
shift || true
BUILD=build-fuzz
if [ $# -gt 0 ]; then targets=("$@"); else
  targets=()
  for f in fuzz/Fuzz*.cpp; do n=$(basename "$f" .cpp); targets+=("${n,,}"); done
fi

# Only the targets and the tool that writes their seeds (the tests are
# built and run in the other build folders).
CC=clang CXX=clang++ TARGETS="zelka ${targets[*]}" bash scripts/build.sh "$BUILD" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELKA_FUZZ=ON -DZELKA_SANITIZE=ON -DZELKA_BUILD_EDITOR=OFF -DZELKA_BUILD_BENCH=OFF -DZELKA_UNITY=ON >/dev/null

SEEDS=$BUILD/fuzz-seeds
rm -rf "$SEEDS"
"$BUILD/src/cli/zelka" synth "$SEEDS/game" >/dev/null

# Targets that write files (exports, bitmaps, imports) write them to a
# memory file system where there is one: syncing to disk would be most of
# their time.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One fuzzing run: fuzz_one TARGET; its report goes to fuzz-out/TARGET/.
fuzz_one() {
  local t=$1 corpus=$BUILD/corpus/$1 out=fuzz-out/$1 regress=tests/data/fuzz/$1 max_len
  mkdir -p "$corpus" "$out" "$regress"
  # Seeds: every synthetic file (each target meets the other kinds too).
  find "$SEEDS/game" -type f -size -2M -exec cp {} "$corpus/" \;
  # Inputs long enough for every structure and past the largest seed of
  # the target's own kind (a seed cut short reaches only the "cut short"
  # paths), with room to grow; the damage file's tree grows with its
  # length and nothing else does, so its floor is small.
  local own floor=16384 largest
  case $t in
    fuzzbfa) own=(-name '*.bfa') ;;
    fuzzbigfile) own=(-name '*.bfp' -o -name '*.m3d') ;;
    fuzzbmp) own=(-name '*.bmp') ;;
    fuzzdam) own=(-name '*.dam'); floor=2048 ;;
    fuzzgltf) own=(-name '*.glb') ;;
    fuzzkeep) own=(-iname '*_keep.bfp') ;;
    fuzzlap) own=(-name '*.lap') ;;
    fuzzppm) own=(-name '*.ppm') ;;
    *) own=(-name '*') ;;
  esac
  # The kept inputs are all of the target's kind.
  largest=$({ find "$SEEDS/game" -type f \( "${own[@]}" \) -printf '%s\n'; find "$regress" -type f -printf '%s\n'; } |
    sort -n | tail -1)
  max_len=$(( ${largest:-0} + 1024 ))
  [ "$max_len" -ge "$floor" ] || max_len=$floor
  if ! "$BUILD/fuzz/$t" -max_total_time="$SECONDS_PER_TARGET" -max_len=$max_len -rss_limit_mb=2048 \
       -timeout=20 -close_fd_mask=1 -artifact_prefix="$out/" -print_final_stats=1 "$corpus" "$regress" 2>"$out/log.txt"; then
    echo "== $t: FINDING; see $out/ and $out/log.txt"
    tail -40 "$out/log.txt"
    return 1
  fi
  echo "== $t: ${SECONDS_PER_TARGET}s, inputs up to $max_len bytes"
  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss_mb" "$out/log.txt" | sed "s/^/  /"
}

# The targets run side by side, one per processor (ZELKA_JOBS says
# otherwise), each for its full time; each one's report is printed whole.
jobs=${ZELKA_JOBS:-$(nproc)}
status=0
running=() # "PID TARGET", oldest first
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
finish_one() {
  local pid t
  read -r pid t <<<"${running[0]}"
  running=("${running[@]:1}")
  if ! wait "$pid"; then status=1; fi
  cat "$reports/$t"
}
for t in "${targets[@]}"; do
  [ ${#running[@]} -lt "$jobs" ] || finish_one
  fuzz_one "$t" > "$reports/$t" 2>&1 &
  running+=("$! $t")
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done
exit $status
