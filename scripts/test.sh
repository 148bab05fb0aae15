#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build and once built
# with AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzzing
# run of every reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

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

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest build

# The Windows build: zelka.exe and the core's tests built with MinGW-w64,
# the tests run under Wine, the tool's outputs compared with the Linux
# tool's byte for byte, and the ZIP for Windows users.
check() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
windows_start=$SECONDS
bash scripts/build-windows.sh build-windows
run_ctest build-windows
compare_outputs() {
  bash scripts/zelka-outputs.sh build/src/cli/zelka build/outputs-linux.txt &&
    ZELKA_WINE=$PWD/build-windows/wine-run bash scripts/zelka-outputs.sh build-windows/src/cli/zelka.exe \
      build-windows/outputs-windows.txt &&
    diff build/outputs-linux.txt build-windows/outputs-windows.txt
}
check compare_outputs
echo "The Windows build and its checks took $((SECONDS - windows_start)) s"

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DZELKA_SANITIZE=ON -DZELKA_BUILD_BENCH=OFF
run_ctest build-asan

if bash scripts/fuzz.sh "${ZELKA_FUZZ_SECONDS:-20}"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
