#!/usr/bin/env bash
# The zelka tool on keep files: copy, tree, info, CSV export and the AI
# section commands, with their exit codes.
set -euo pipefail
ZELKA=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
fail() { echo "FAIL: $*" >&2; exit 1; }

for size in small large; do
  "$ZELKA" synth "$WORK/$size" --size $size >/dev/null
  KEEP="$WORK/$size/Data/BigFiles/Data/Demo_Keep.bfp"
  [ "$(stat -c %s "$WORK/$size/Data/BigFiles/Data/Demo_Free.bfp")" = 4 ] || fail "free file"
  rm -f "$WORK/copy_Keep.bfp"
  "$ZELKA" copy "$KEEP" "$WORK/copy_Keep.bfp" 2>"$WORK/err" || fail "copy $size"
  cmp "$KEEP" "$WORK/copy_Keep.bfp" || fail "copy of the $size keep file differs"
  # The stored and new AI sizes are a trace line, for --verbose only.
  [ -s "$WORK/err" ] && fail "copy of the $size keep file printed: $(head -3 "$WORK/err")"
  "$ZELKA" copy "$KEEP" "$WORK/verbose_Keep.bfp" --verbose 2>"$WORK/err" >/dev/null
  grep -q '^Unk2=\([0-9]*\) Size=\1$' "$WORK/err" || fail "Unk2 line with --verbose: $(grep Unk2 "$WORK/err")"
  rm -f "$WORK/verbose_Keep.bfp"
  grep -q Mismatch "$WORK/err" && fail "mismatch in a synthetic keep file"
  "$ZELKA" synth "$WORK/$size-again" --size $size >/dev/null
  cmp "$KEEP" "$WORK/$size-again/Data/BigFiles/Data/Demo_Keep.bfp" || fail "synth keep file not deterministic"
done
"$ZELKA" info "$WORK/large/Data/BigFiles/Data/Demo_Keep.bfp" 2>/dev/null >"$WORK/info.txt"
grep -q '^points: 60000$' "$WORK/info.txt" || fail "large points"
grep -q '^AI sections: 3000$' "$WORK/info.txt" || fail "large AI"
grep -q '^boundary points: 3000$' "$WORK/info.txt" || fail "large boundary"

KEEP="$WORK/small/Data/BigFiles/Data/Demo_Keep.bfp"
"$ZELKA" tree "$KEEP" >"$WORK/tree.txt" 2>"$WORK/err"
[ "$(head -1 "$WORK/tree.txt")" = "Zelka Keep File $KEEP" ] || fail "tree's first line"
grep -q subTree "$WORK/tree.txt" && fail "tree prints the placeholder"
grep -q '^  \[0\] Possibly Physical Data size=' "$WORK/tree.txt" || fail "physical branch"
grep -q '^    Point Data size=1200$' "$WORK/tree.txt" || fail "points"
grep -q '^    1 Racing Line 200$' "$WORK/tree.txt" || fail "racing line"
grep -q '^    0 WallSize 240$' "$WORK/tree.txt" || fail "boundary"
# The reader's trace lines only with --verbose; warnings always.
[ -s "$WORK/err" ] && fail "tree printed on standard error: $(head -3 "$WORK/err")"
for cmd in tree info; do
  "$ZELKA" --verbose $cmd "$KEEP" >/dev/null 2>"$WORK/err"
  grep -q '^m_Wall_u3=240$' "$WORK/err" || fail "$cmd --verbose: no trace lines"
done
"$ZELKA" copy "$KEEP" "$WORK/plain_Keep.bfp" --verbose 2>"$WORK/err" >/dev/null
grep -q '^Unk5=' "$WORK/err" || fail "copy --verbose: no trace lines"
head -c 20000 "$KEEP" >"$WORK/Cut_Keep.bfp"
"$ZELKA" copy "$WORK/Cut_Keep.bfp" "$WORK/Settled_Keep.bfp" >/dev/null 2>"$WORK/err" || fail "copy of a cut keep file"
grep -q '^warning: Wall Data Mismatch' "$WORK/err" || fail "cut keep file: no warning: $(cat "$WORK/err")"
grep -v '^warning: ' "$WORK/err" | grep -q . && fail "cut keep file: more than warnings: $(cat "$WORK/err")"
"$ZELKA" copy "$WORK/Settled_Keep.bfp" "$WORK/again_Keep.bfp" >/dev/null 2>"$WORK/err" || fail "copy of the settled file"
grep -q Mismatch "$WORK/err" && fail "the saved cut keep file still reads as damaged: $(cat "$WORK/err")"
cmp -s "$WORK/Settled_Keep.bfp" "$WORK/again_Keep.bfp" || fail "the saved cut keep file does not settle"

"$ZELKA" info "$KEEP" >"$WORK/info" 2>/dev/null || fail "info"
grep -q '^AI sections: 200$' "$WORK/info" || fail "info"

# AI sections: insert, remove, and a second reader sees no mismatch.
"$ZELKA" --verbose ai-insert "$KEEP" 10 3 "$WORK/ins_Keep.bfp" 2>"$WORK/err" || fail "ai-insert"
grep -q '^Unk2=12476 Size=12620$' "$WORK/err" || fail "ai-insert sizes: $(cat "$WORK/err")"
"$ZELKA" info "$WORK/ins_Keep.bfp" >"$WORK/info" 2>"$WORK/err" || fail "inserted count"
grep -q '^AI sections: 203$' "$WORK/info" || fail "inserted count"
grep -q Mismatch "$WORK/err" && fail "mismatch after ai-insert"
"$ZELKA" ai-remove "$WORK/ins_Keep.bfp" 11 13 "$WORK/back_Keep.bfp" 2>/dev/null || fail "ai-remove"
cmp "$KEEP" "$WORK/back_Keep.bfp" || fail "removing the inserted sections does not give the file back"
"$ZELKA" ai-remove "$KEEP" 0 10 "$WORK/rem_Keep.bfp" 2>/dev/null || fail "ai-remove 0 10"
"$ZELKA" info "$WORK/rem_Keep.bfp" >"$WORK/info" 2>"$WORK/err" || fail "removed count"
grep -q '^AI sections: 189$' "$WORK/info" || fail "removed count"
grep -q Mismatch "$WORK/err" && fail "mismatch after ai-remove"

# CSV: one row of 15 fields per section, line feeds only.
"$ZELKA" export-csv "$KEEP" "$WORK/cc.csv" 2>/dev/null || fail "export-csv"
[ "$(wc -l <"$WORK/cc.csv")" = 200 ] || fail "csv rows"
grep -q $'\r' "$WORK/cc.csv" && fail "csv has carriage returns"
awk -F, 'NF != 15 { bad = 1 } END { exit bad }' "$WORK/cc.csv" || fail "csv fields"

# Copying the racing line: columns 3-4 equal 5-6 afterwards.
"$ZELKA" ai-copy-best "$KEEP" 2 "$WORK/best_Keep.bfp" 2>/dev/null || fail "ai-copy-best"
"$ZELKA" export-csv "$WORK/best_Keep.bfp" "$WORK/best.csv" 2>/dev/null
awk -F, '$3 != $5 || $4 != $6 { bad = 1 } END { exit bad }' "$WORK/best.csv" || fail "racing line not copied"
awk -F, '$3 != $7 { same++ } END { exit !(same > 0) }' "$WORK/best.csv" || fail "line 3 changed too"

# A damaged file: the reader reports and loads what it can.
head -c 30000 "$KEEP" >"$WORK/cut_Keep.bfp"
"$ZELKA" tree "$WORK/cut_Keep.bfp" >/dev/null 2>"$WORK/err" || fail "tree of a cut file"
grep -q '^warning: Physical Data Mismatch' "$WORK/err" || fail "cut file not reported"

# Exit codes: usage 2; failure 1 without an output file.
set +e
# ai-insert: a position or count that cannot be one is a usage error (2);
# a section that is not there or too many of them a failure (1). Neither
# writes a file.
while read -r index count rc message; do
  "$ZELKA" ai-insert "$KEEP" "$index" "$count" "$WORK/x_Keep.bfp" >"$WORK/out" 2>"$WORK/err"
  [ $? -eq "$rc" ] || fail "ai-insert $index $count: exit not $rc"
  grep -q "^$message" "$WORK/err" || fail "ai-insert $index $count: $(head -1 "$WORK/err")"
  [ "$rc" = 2 ] && { grep -q '^usage:$' "$WORK/err" || fail "ai-insert $index $count: no usage"; }
  [ -e "$WORK/x_Keep.bfp" ] && fail "ai-insert $index $count wrote a file"
done <<'ROWS'
200 1 1 error: AI section 200 does not exist$
0 0 2 zelka: COUNT must be 1 or more$
3 -1 2 zelka: COUNT must be 1 or more$
-1 1 2 zelka: INDEX must be an AI section position
0 70000 1 error: Too many AI sections
1x 1 2 zelka: INDEX and COUNT must be whole numbers$
ROWS
"$ZELKA" ai-remove "$KEEP" 1 2 >/dev/null 2>&1; [ $? -eq 2 ] || fail "ai-remove arguments"
# ai-remove: the sections of the range that exist go, as in the editor, and
# the part past the end is named; a range of which nothing exists is
# refused and writes nothing. LEFT is the count of sections written, - for
# no file.
while read -r from to rc left message; do
  rm -f "$WORK/x_Keep.bfp"
  "$ZELKA" ai-remove "$KEEP" "$from" "$to" "$WORK/x_Keep.bfp" >"$WORK/out" 2>"$WORK/err"
  [ $? -eq "$rc" ] || fail "ai-remove $from $to: exit not $rc"
  grep -qx "$message" "$WORK/err" || fail "ai-remove $from $to: $(head -1 "$WORK/err")"
  [ "$rc" = 2 ] && { grep -q '^usage:$' "$WORK/err" || fail "ai-remove $from $to: no usage"; }
  if [ "$left" = - ]; then
    [ -e "$WORK/x_Keep.bfp" ] && fail "ai-remove $from $to wrote a file"
  else
    "$ZELKA" info "$WORK/x_Keep.bfp" >"$WORK/info" 2>/dev/null || fail "ai-remove $from $to: no file"
    grep -q "^AI sections: $left$" "$WORK/info" || fail "ai-remove $from $to: $(grep 'AI sections' "$WORK/info")"
  fi
done <<ROWS
4 2 2 - zelka: FROM must not come after TO
-1 2 2 - zelka: FROM and TO must be AI section positions (0, 1, ...)
200 200 1 - error: AI section 200 does not exist ($KEEP has 200); nothing written
200 260 1 - error: AI sections 200 to 260 do not exist ($KEEP has 200); nothing written
190 200 0 190 warning: AI section 200 does not exist ($KEEP has 200); removing AI sections 190 to 199
8 300 0 8 warning: AI sections 200 to 300 do not exist ($KEEP has 200); removing AI sections 8 to 199
ROWS
rm -f "$WORK/x_Keep.bfp"
"$ZELKA" ai-copy-best "$KEEP" 4 "$WORK/x_Keep.bfp" >/dev/null 2>&1; [ $? -eq 2 ] || fail "copy-best target"
"$ZELKA" export-csv "$WORK/none_Keep.bfp" "$WORK/x.csv" >/dev/null 2>&1; [ $? -eq 1 ] || fail "csv of a missing file"
"$ZELKA" export-csv "$KEEP" "$WORK/no/dir/x.csv" >/dev/null 2>"$WORK/err"; [ $? -eq 1 ] || fail "csv unwritable"
grep -q "^error: Cannot Open CSV file: cannot write $WORK/no/dir/x.csv: " "$WORK/err" || fail "csv failure message"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "csv failure told more than once: $(cat "$WORK/err")"
"$ZELKA" copy "$KEEP" "$WORK/no/dir/x_Keep.bfp" >/dev/null 2>"$WORK/err"; [ $? -eq 1 ] || fail "copy unwritable"
# One line: the program's words, the file and the reason.
grep -q "^error: Failed to Save Keep file: cannot write $WORK/no/dir/x_Keep.bfp: " "$WORK/err" || fail "save failure message"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "save failure told more than once: $(cat "$WORK/err")"
# (Read from a file: grep -q would end the pipe before zelka has written all.)
"$ZELKA" help >"$WORK/help" || fail "usage lines"
grep -q 'ai-copy-best KEEP TARGET OUT' "$WORK/help" || fail "usage lines"
set -e

# A keep file is one whatever the letter case of "_Keep" in its name (as on
# Windows, where the game opens DEMO_KEEP.BFP as well).
for name in DEMO_KEEP.BFP demo_keep.bfp Demo_KEEP.bfp; do
  cp "$KEEP" "$WORK/$name"
  "$ZELKA" copy "$WORK/$name" "$WORK/COPY_KEEP.BFP" >/dev/null 2>"$WORK/err" || fail "copy $name"
  [ -s "$WORK/err" ] && fail "copy $name printed: $(head -3 "$WORK/err")"
  cmp -s "$KEEP" "$WORK/COPY_KEEP.BFP" || fail "copy of $name differs"
  "$ZELKA" tree "$WORK/$name" >"$WORK/tree-case.txt" 2>/dev/null
  [ "$(head -1 "$WORK/tree-case.txt")" = "Zelka Keep File $WORK/$name" ] || fail "$name not read as a keep file"
  rm -f "$WORK/$name" "$WORK/COPY_KEEP.BFP"
done
echo "1 passed, 0 failed"
