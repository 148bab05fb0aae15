#!/usr/bin/env bash
# Sets up, builds and runs every test, in stages:
#   build    the layout check (clang-format) and the normal build (build/):
#            both programs, the tests, the benchmarks
#   tests    its tests (ctest under Xvfb)
#   blenders the Blender tests (the round trip and the add-on) in each
#            Blender that scripts/blenders.sh provides: Debian 12's, and
#            Debian 13's (4.x) and unstable's (5.x) in chroots
#   windows  the Windows build (build-windows/): zelka.exe and the core's tests
#            built with MinGW-w64, the tests run under Wine, every output of
#            the Windows tool compared with the Linux tool's, the ZIP
#   asan     a build with AddressSanitizer and UndefinedBehaviorSanitizer
#            (build-asan/, made with clang) and its tests
#   fuzz     a short fuzzing run of every reader (scripts/fuzz.sh, build-fuzz/)
#   windows-editor
#            zelka-editor.exe (build-windows/) against the static Qt for
#            Windows, checked under Wine beside the Linux editor
#            (tests/windows/editor.sh), and the ZIP with both programs
#
# The Qt for Windows comes from ~/.cache/zelka; when it is not there, it is
# built (scripts/build-qt-windows.sh, about 40 minutes of two processors) in
# the background at the lowest priority while the other stages run, and the
# windows-editor stage waits for it. Its log: build-qt-windows.log.
# Likewise the chroots of the newer Blenders (~/.cache/zelka, about 4
# minutes for both when not there, 3.2 GB) are made in the background from
# the start, and the blenders stage waits for them. Their log: blenders.log.
#
#   scripts/test.sh                   every stage
#   scripts/test.sh --only windows    one stage (or several: --only build,tests)
#
# At the end it prints the time each stage took (wall and processor seconds)
# and, last, "N passed, N failed"; it exits non-zero when anything failed.
# ZELKA_FUZZ_SECONDS sets the fuzzing time per reader (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

ALL_STAGES=(build tests blenders windows asan fuzz windows-editor)
stages=()
usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case $1 in
  -h | --help) usage; exit 0 ;;
  --only)
    [ $# -ge 2 ] || { usage >&2; exit 2; }
    IFS=, read -r -a named <<<"$2"
    for s in "${named[@]}"; do
      case " ${ALL_STAGES[*]} " in
      *" $s "*) stages+=("$s") ;;
      *) echo "No stage \"$s\"; the stages: ${ALL_STAGES[*]}" >&2; exit 2 ;;
      esac
    done
    shift 2 ;;
  *) usage >&2; exit 2 ;;
  esac
done
[ ${#stages[@]} -gt 0 ] || stages=("${ALL_STAGES[@]}")
wanted() { case " ${stages[*]} " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }

bash scripts/setup.sh

# The Qt for Windows, when it must be built: started now, at the lowest
# priority, so that it takes the time the other stages leave unused. Its
# source is fetched first (apt must not run beside the stages' own apt use).
qt_pid=""
qt_started=$SECONDS
if wanted windows-editor && ! bash scripts/build-qt-windows.sh --prefix --present >/dev/null; then
  bash scripts/build-qt-windows.sh --fetch
  nice -n 19 bash scripts/build-qt-windows.sh > build-qt-windows.log 2>&1 &
  qt_pid=$!
  echo "Building the Qt for Windows in the background (build-qt-windows.log)"
fi

# The Blenders, when the blenders stage is to run: made now, beside the
# other stages (fetching and unpacking packages mostly waits for the mirror
# and the disk).
blenders_pid=""
blenders_list=$(mktemp)
blenders_time=$(mktemp)
trap 'rm -f "$blenders_list" "$blenders_time"' EXIT
if wanted blenders; then
  (
    started=$SECONDS
    rc=0
    nice -n 10 bash scripts/blenders.sh >"$blenders_list" 2>blenders.log || rc=$?
    echo $((SECONDS - started)) >"$blenders_time"
    exit $rc
  ) &
  blenders_pid=$!
fi

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

passed=0
failed=0
# Runs ctest in a build folder under Xvfb and adds up its results.
run_ctest() {
  local dir=$1 log
  log=$(mktemp)
  set +e
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j 2) 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  local total fails
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  fails=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  rm -f "$log"
  total=${total:-0}; fails=${fails:-0}
  if [ "$rc" -ne 0 ] && [ "$fails" -eq 0 ]; then fails=1; fi
  passed=$((passed + total - fails))
  failed=$((failed + fails))
}
check() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# Processor time of the finished child processes of this script, in
# hundredths of a second (user + system, from /proc).
ticks=$(getconf CLK_TCK)
cpu_used() {
  local f
  read -r -a f < "/proc/$$/stat"
  # Fields 16 and 17 (counted from 1): the children's user and system time;
  # the command name (field 2) has no spaces for bash.
  echo $(((f[15] + f[16]) * 100 / ticks))
}
report=()
# stage NAME COMMAND...: runs one stage and notes its times; a stage that
# fails counts as one failure, and the next stage still runs.
stage() {
  local name=$1; shift
  local wall=$SECONDS cpu
  cpu=$(cpu_used)
  echo "=== $name"
  if ! "$@"; then
    echo "=== $name: FAILED" >&2
    failed=$((failed + 1))
  fi
  cpu=$(($(cpu_used) - cpu))
  report+=("$(printf '%-14s %6d s wall %8d.%02d s processor' "$name" $((SECONDS - wall)) $((cpu / 100)) $((cpu % 100)))")
}

# Each stage function returns non-zero only when what it builds failed (the
# tests add to the counts themselves). Commands are chained with || return:
# set -e does not act inside a function called as a condition.
# The Windows and the sanitizer builds precompile the headers that the
# editor's libraries share (every build does so for the test programs), and
# compile the core's libraries in batches of sources. The normal build does
# neither: it is the one that finds a source of the programs missing an
# include, and its compile_commands.json serves clang-tidy (scripts/tidy.sh).
FAST_BUILD=(-DZELKA_PCH=ON -DZELKA_UNITY=ON)
build_normal() {
  check_format || return 1
  bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
}
# The sources as .clang-format lays them out: drift fails the build stage.
check_format() {
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
}
tests_normal() {
  # Run alone, the stage builds what it tests first.
  if ! wanted build; then build_normal || return 1; fi
  run_ctest build
}

# The Blender tests in each Blender provided; one that could not be
# provided is named with the reason (blenders.log).
blenders() {
  local waited=$SECONDS made=0 name command
  echo "Waiting for the Blenders (blenders.log)"
  wait "$blenders_pid" || made=$?
  report+=("$(printf '%-14s %6d s wall, in the background; waited for %d s' blenders-made \
    "$(cat "$blenders_time")" $((SECONDS - waited)))")
  cat blenders.log
  mkdir -p build/blenders
  if ! wanted build; then
    TARGETS="zelka blender-addon" bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
  fi
  while read -r name command; do
    echo "--- Blender $name"
    for test in blender blender_addon; do
      local work=build/blenders/$name/$test
      if ZELKA_BLENDER=$command bash tests/cli/$test.sh "$PWD/build/src/cli/zelka" "$PWD/$work" \
        "$PWD/build/blender/io_scene_zelka.zip" >"$PWD/build/blenders/$name-$test.log" 2>&1; then
        echo "$name $test: passed"
        passed=$((passed + 1))
      else
        echo "$name $test: FAILED"
        tail -5 "build/blenders/$name-$test.log"
        failed=$((failed + 1))
      fi
    done
  done <"$blenders_list"
  [ "$made" -eq 0 ]
}

# The Windows build: zelka.exe and the core's tests built with MinGW-w64,
# the tests run under Wine, the tool's outputs compared with the Linux
# tool's byte for byte, and the ZIP for Windows users.
compare_outputs() {
  bash scripts/zelka-outputs.sh build/src/cli/zelka build/outputs-linux.txt &&
    ZELKA_WINE=$PWD/build-windows/wine-run bash scripts/zelka-outputs.sh build-windows/src/cli/zelka.exe \
      build-windows/outputs-windows.txt &&
    diff build/outputs-linux.txt build-windows/outputs-windows.txt
}
windows() {
  # The Linux tool to compare with, when the build stage did not run.
  if ! wanted build; then
    TARGETS=zelka bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
  fi
  bash scripts/build-windows.sh build-windows "${FAST_BUILD[@]}" || return 1
  # The tests under Wine keep about one processor busy: the outputs are
  # taken beside them.
  compare_outputs &
  local outputs=$!
  run_ctest build-windows
  check wait "$outputs"
}

# The sanitizer build is made with clang (the normal one with GCC): it
# compiles unoptimised, instrumented code in about two thirds of GCC's time,
# and each compiler warns of its own things.
asan() {
  bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DZELKA_SANITIZE=ON -DZELKA_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${FAST_BUILD[@]}" || return 1
  run_ctest build-asan
}

fuzz() { check bash scripts/fuzz.sh "${ZELKA_FUZZ_SECONDS:-20}"; }

# The Windows editor: built against the Qt for Windows, then started under
# Wine beside the Linux editor (which it is compared with).
windows_editor() {
  if [ -n "$qt_pid" ]; then
    local waited=$SECONDS
    echo "Waiting for the Qt for Windows (build-qt-windows.log)"
    if ! wait "$qt_pid"; then
      tail -40 build-qt-windows.log >&2
      return 1
    fi
    report+=("$(printf '%-14s %6d s wall, in the background; waited for %d s' qt $((SECONDS - qt_started)) $((SECONDS - waited)))")
    qt_pid=""
  fi
  if ! wanted build; then
    TARGETS="zelka zelka-editor" bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
  fi
  bash scripts/build-windows.sh --editor build-windows "${FAST_BUILD[@]}" || return 1
  # A screen both editors see as 1024x768 (Wine takes that size on Xvfb).
  check xvfb-run -a -s "-screen 0 1024x768x24" bash tests/windows/editor.sh build build-windows
}

built=1
if wanted build; then
  stage build build_normal
  [ "$failed" -eq 0 ] || built=0
fi
# The tests of a build that failed are not run (the failure is counted).
if wanted tests && [ "$built" -eq 1 ]; then stage tests tests_normal; fi
if wanted blenders && [ "$built" -eq 1 ]; then stage blenders blenders; fi
if wanted windows; then stage windows windows; fi
if wanted asan; then stage asan asan; fi
if wanted fuzz; then stage fuzz fuzz; fi
if wanted windows-editor; then stage windows-editor windows_editor; fi

echo
echo "Time per stage (a ${#report[@]}-stage run of $SECONDS s on $(nproc) processors):"
printf '  %s\n' "${report[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
