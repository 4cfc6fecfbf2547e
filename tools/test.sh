#!/usr/bin/env bash
# Installs what is missing, checks formatting and clang-tidy (tools/lint.sh), builds everything
# with AddressSanitizer and UndefinedBehaviorSanitizer (a warning fails the build), and runs the
# whole test suite; then builds the threads test alone with ThreadSanitizer in a folder of its
# own and runs it. Any sanitizer report fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DKESTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTREL_BUILD_BENCH=ON -DKESTREL_WERROR=ON >/dev/null
# Formatting and clang-tidy first: they need only the configured folder, and fail fast.
bash tools/lint.sh "$build"
cmake --build "$build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$build" --output-on-failure -j2 "$@"

# Only the threads test under ThreadSanitizer: the library and that one executable. ASLR off
# for it (setarch -R): GCC 12's ThreadSanitizer fails on kernels with a high mmap entropy.
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DKESTREL_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTREL_BUILD_APP=OFF >/dev/null
cmake --build "$tsan" --target threads_test
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  setarch "$(uname -m)" -R ctest --test-dir "$tsan" -R '^threads_test$' --output-on-failure
