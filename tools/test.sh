#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite. Any sanitizer report fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DKESTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTREL_BUILD_BENCH=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$build" --output-on-failure -j2 "$@"
