#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build and once built
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j 2)

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DZELKA_SANITIZE=ON
(cd build-asan && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j 2)

if [ -x scripts/fuzz.sh ] || [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh "${ZELKA_FUZZ_SECONDS:-30}"
fi
