#!/usr/bin/env bash
# Checks what review should not have to: every C++ file of the tree is formatted as
# .clang-format says, and clang-tidy finds nothing of the checks .clang-tidy names.
# Usage: bash tools/lint.sh [BUILD_DIR]   (a configured build folder with
# compile_commands.json; build/lint is configured when none is given).
# --fix reformats the files instead of failing on them (clang-tidy still only reports).
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; shift; fi
build=${1:-build/lint}

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ $fix -eq 1 ]; then
  clang-format -i "${files[@]}"
else
  unformatted=()
  for f in "${files[@]}"; do
    clang-format "$f" | cmp -s - "$f" || unformatted+=("$f")
  done
  if [ ${#unformatted[@]} -gt 0 ]; then
    echo "lint: not formatted as .clang-format says (bash tools/lint.sh --fix):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
  fi
fi

if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_BUILD_BENCH=ON >/dev/null
fi
# Generated sources (Qt's moc and resources) must exist for the files that include them.
cmake --build "$build" --target kestrel_autogen >/dev/null 2>&1 || true
mapfile -t sources < <(git ls-files 'app/*.cpp' 'cli/*.cpp' 'feed/*.cpp' 'service/*.cpp')
# The build may pass GCC-only warning options, which clang would report as unknown.
run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p "$build" -j "$(nproc)" "${sources[@]/#/$PWD/}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2
  echo "lint: clang-tidy found the above (.clang-tidy names the checks)" >&2
  exit 1
}
echo "lint: formatting and clang-tidy clean"
