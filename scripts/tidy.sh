#!/usr/bin/env bash
# Runs clang-tidy over sources with the normal build's compile commands:
#   scripts/tidy.sh FILE...        (build/ must have been configured)
# The test programs are compiled with GCC's precompiled headers, which clang
# cannot read: their commands are given to clang-tidy without them (the
# headers are then parsed as text, as they are written).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZELKA_TIDY_BUILD:-build}
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: build first (scripts/build.sh $build)" >&2; exit 2; }
[ $# -gt 0 ] || { sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
python3 - "$build/compile_commands.json" "$db/compile_commands.json" <<'PY'
import json, re, sys
entries = json.load(open(sys.argv[1]))
for e in entries:
    command = re.sub(r" -Winvalid-pch", "", e["command"])
    e["command"] = re.sub(r" -include \S*cmake_pch\.hxx", "", command)
json.dump(entries, open(sys.argv[2], "w"))
PY
clang-tidy -p "$db" --quiet "$@"
