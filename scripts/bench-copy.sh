#!/usr/bin/env bash
# `zelka copy` against `cp` of the same file, side by side: runs both in
# turn, N times each, and prints the median times, their ratio and the peak
# memory of zelka against the file size.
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
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
zm=$(median "${zt[@]}"); cm=$(median "${ct[@]}")
size=$(stat -c %s "$FILE")
/usr/bin/time -o "$TMP/peak" -f %M "$ZELKA" copy "$FILE" "$TMP/m.$ext" >/dev/null 2>&1
peak=$(tail -1 "$TMP/peak")
echo "file: $FILE ($size bytes)"
echo "zelka copy median: ${zm} us; cp median: ${cm} us; ratio $(awk "BEGIN {printf \"%.2f\", $zm / $cm}")"
echo "zelka copy peak memory: ${peak} KiB = $(awk "BEGIN {printf \"%.2f\", $peak * 1024 / $size}") x file size"
