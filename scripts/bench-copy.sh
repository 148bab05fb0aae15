#!/usr/bin/env bash
# `zelka copy` against `cp` of the same file, side by side: runs both in
# turn, N times each, and prints the median times, their ratio and the peak
# memory of zelka against the file size; then the same over a file that is
# there already, zelka keeping its backup and cp --backup=numbered its own.
#   bench-copy.sh ZELKA FILE [N]
set -euo pipefail
ZELKA=$1
FILE=$2
N=${3:-15}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
ext=${FILE##*.}
now() { date +%s%N; }
zt=(); ct=()
for i in $(seq "$N"); do
  t0=$(now); "$ZELKA" copy "$FILE" "$TMP/z$i.$ext" 2>/dev/null; t1=$(now)
  cp "$FILE" "$TMP/c$i.$ext"; t2=$(now)
  zt+=($(( (t1 - t0) / 1000 ))); ct+=($(( (t2 - t1) / 1000 )))
  cmp -s "$FILE" "$TMP/z$i.$ext" || { echo "copy differs" >&2; exit 1; }
  rm -f "$TMP/z$i.$ext" "$TMP/c$i.$ext"
done
# Over an existing file: each command's backups (zelka's rotate; cp's pile
# up and go after each run, outside the clock).
mkdir -p "$TMP/zo" "$TMP/co"
cp "$FILE" "$TMP/zo/t.$ext"; cp "$FILE" "$TMP/co/t.$ext"
zo=(); co=()
for i in $(seq "$N"); do
  t0=$(now); "$ZELKA" copy "$FILE" "$TMP/zo/t.$ext" >/dev/null 2>&1; t1=$(now)
  cp --backup=numbered "$FILE" "$TMP/co/t.$ext"; t2=$(now)
  zo+=($(( (t1 - t0) / 1000 ))); co+=($(( (t2 - t1) / 1000 )))
  cmp -s "$FILE" "$TMP/zo/t.$ext" || { echo "copy over differs" >&2; exit 1; }
  rm -f "$TMP/co/t.$ext".~*~
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
zm=$(median "${zt[@]}"); cm=$(median "${ct[@]}")
size=$(stat -c %s "$FILE")
/usr/bin/time -o "$TMP/peak" -f %M "$ZELKA" copy "$FILE" "$TMP/m.$ext" >/dev/null 2>&1
peak=$(tail -1 "$TMP/peak")
echo "file: $FILE ($size bytes)"
echo "zelka copy median: ${zm} us; cp median: ${cm} us; ratio $(awk "BEGIN {printf \"%.2f\", $zm / $cm}")"
zom=$(median "${zo[@]}"); com=$(median "${co[@]}")
echo "over an existing file: zelka copy median: ${zom} us; cp --backup=numbered median: ${com} us; ratio $(awk "BEGIN {printf \"%.2f\", $zom / $com}")"
echo "zelka copy peak memory: ${peak} KiB = $(awk "BEGIN {printf \"%.2f\", $peak * 1024 / $size}") x file size"
