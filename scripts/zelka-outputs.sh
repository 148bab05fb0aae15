#!/usr/bin/env bash
# Runs every command of the zelka tool on the small and the large synthetic
# game and writes one checksum per output (standard output, standard error,
# exit status and every file written) to OUT, so that two builds can be
# compared: scripts/zelka-outputs.sh ZELKA OUT
# A Windows build (ZELKA ending in .exe) runs under Wine: ZELKA_WINE names
# the command that runs it (default wine; a Windows build folder has its own
# wine-run).
set -euo pipefail
zelka=$(realpath "$1")
out=$(realpath -m "$2")
runner=()
case "$zelka" in
*.exe) runner=("${ZELKA_WINE:-wine}") ;;
esac
# The work folders go to a memory file system where there is one: the tool
# syncs every file it saves, and that is not what is compared.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
# Two work folders: the large game is run beside the small game and the
# hostile inputs (Wine's start is most of a Windows run's time), each part
# writing its own lines; OUT has them in a fixed order.
work_small=$(mktemp -d)
work_large=$(mktemp -d)
trap 'rm -rf "$work_small" "$work_large"' EXIT
: > "$out"

# run NAME ARGS...: one line "NAME status sha(stdout) sha(stderr)" to $part,
# with the paths of the part's work folder ($work) taken out of the messages
# (and every '\' read as '/').
run() {
  local name=$1; shift
  local status=0
  (cd "$work" && "${runner[@]}" "$zelka" "$@" > "$work/stdout" 2> "$work/stderr") || status=$?
  # Paths are shown with '\' on Windows and '/' elsewhere: both count alike.
  sed -i 's#\\#/#g' "$work/stdout" "$work/stderr"
  sed -i "s#$work#WORK#g" "$work/stdout" "$work/stderr"
  echo "$name $status $(sha256sum < "$work/stdout" | cut -c1-16) $(sha256sum < "$work/stderr" | cut -c1-16)" >> "$part"
}
file() { echo "$1 $(sha256sum < "$2" | cut -c1-16)" >> "$part"; }

# game SIZE: every command on the synthetic game of that size, in $work.
game() {
  local size=$1 g=$work/$1 f p keep
  run "synth-$size" synth "$g" --track Demo --size "$size"
  for f in $(cd "$g" && find . -type f | sort); do
    file "$size:$f" "$g/$f"
    run "$size:tree:$f" tree "$g/$f"
    run "$size:info:$f" info "$g/$f"
    run "$size:copy:$f" copy "$g/$f" "$work/copy.out"
    [ -f "$work/copy.out" ] && file "$size:copy-out:$f" "$work/copy.out" && rm -f "$work/copy.out"
  done
  keep=$g/Data/BigFiles/Data/Demo_Keep.bfp
  run "$size:export-csv" export-csv "$keep" "$work/out.csv"; file "$size:csv" "$work/out.csv"
  run "$size:ai-remove" ai-remove "$keep" 1 3 "$work/r_Keep.bfp"; file "$size:ai-remove-out" "$work/r_Keep.bfp"
  run "$size:ai-insert" ai-insert "$keep" 2 2 "$work/i_Keep.bfp"; file "$size:ai-insert-out" "$work/i_Keep.bfp"
  run "$size:ai-copy-best" ai-copy-best "$keep" 2 "$work/c_Keep.bfp"; file "$size:ai-copy-out" "$work/c_Keep.bfp"
  # Written over its input: the file as it was is kept in a backup first.
  run "$size:ai-remove-over" ai-remove "$work/c_Keep.bfp" 0 0 "$work/c_Keep.bfp"
  file "$size:ai-remove-over-out" "$work/c_Keep.bfp"
  file "$size:ai-remove-over-backup" "$work/ZelkaEditor Backups/c_Keep.bfp.1.bak"
  rm -rf "$work/ZelkaEditor Backups"
  mkdir -p "$work/ppm"
  run "$size:export-ppm" export-ppm "$g/Data/BFAs/Demo.bfa" "$work/ppm/tex.ppm"
  for p in $(cd "$work/ppm" && ls | sort); do file "$size:ppm:$p" "$work/ppm/$p"; done
  run "$size:import-ppm" import-ppm "$g/Data/BFAs/Demo.bfa" 0 "$work/ppm/tex.ppm" "$work/imp.bfa"
  file "$size:import-ppm-out" "$work/imp.bfa"
  run "$size:export-obj" export-obj "$g/Data/BigFiles/Tracks/Demo.bfp" "$work/out.obj"; file "$size:obj" "$work/out.obj"
  run "$size:export-gltf" export-gltf "$g/Data/BigFiles/Tracks/Demo.bfp" "$work/out.glb" \
    --textures "$g/Data/BFAs/Demo.bfa" --keep "$keep"
  file "$size:gltf" "$work/out.glb"
  rm -rf "$work/ppm" "$work"/*.bfp "$work"/*.bfa "$work"/*.csv "$work"/*.obj "$work"/*.glb
}

work=$work_large part=$work_large/.lines game large &
large=$!
work=$work_small
part=$work_small/.lines
game small

# The kept hostile inputs (tests/data/fuzz), each read as the kind of file
# its reader takes: the messages and what is written of them.
part=$work_small/.fuzz-lines
fuzz=$(realpath "$(dirname "$0")/../tests/data/fuzz")
for kind in bfa bigfile keep ppm; do
  for f in $(cd "$fuzz/fuzz$kind" 2>/dev/null && ls | sort); do
    case $kind in
    bfa) name=in.bfa ;;
    bigfile) name=in.bfp ;;
    keep) name=in_Keep.bfp ;;
    ppm) name=in.ppm ;;
    esac
    cp "$fuzz/fuzz$kind/$f" "$work/$name"
    if [ "$kind" = ppm ]; then
      # The first byte picks the options, the rest is the picture (read
      # from NAME_0.ppm for image 0).
      reset=()
      [ "$(od -An -tu1 -N1 "$work/$name" | tr -d ' ')" -ge 128 ] && reset=(--reset-palette)
      tail -c +2 "$work/$name" > "$work/in_0.ppm"
      run "fuzz:import-ppm:$f" import-ppm "$work/small/Data/BFAs/Demo.bfa" 0 "$work/$name" "$work/out.bfa" "${reset[@]}"
      [ -f "$work/out.bfa" ] && file "fuzz:import-ppm-out:$f" "$work/out.bfa"
      rm -f "$work/in_0.ppm"
    else
      for cmd in info tree; do run "fuzz:$cmd:$kind:$f" "$cmd" "$work/$name"; done
      run "fuzz:copy:$kind:$f" copy "$work/$name" "$work/out.$name"
      [ -f "$work/out.$name" ] && file "fuzz:copy-out:$kind:$f" "$work/out.$name"
    fi
    rm -f "$work/$name" "$work"/out.*
  done
done
status=0
wait $large || status=$?
cat "$work_small/.lines" "$work_large/.lines" "$work_small/.fuzz-lines" > "$out"
[ "$status" -eq 0 ] || exit "$status"
echo "$(wc -l < "$out") outputs written to $out"
