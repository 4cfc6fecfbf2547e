#!/usr/bin/env bash
# Regenerates the lists of exported symbols that the install test checks: one list per shared
# feed library of a build, tests/install/symbols/<library>.txt. Run after a change to the
# public API, review the diff (doc/contributing.md says when the SONAME must change), commit.
# Usage: update_symbols.sh [--built] [BUILD_DIR]   (default build/dev)
# The feed libraries are built first, unless --built says they are (the update_symbols target).
set -euo pipefail
build_first=1
if [ "${1:-}" = --built ]; then
  build_first=0
  shift
fi
build=$(realpath "${1:-build/dev}")
cd "$(dirname "$0")/.."
if [ "$build_first" = 1 ]; then
  targets=$(cmake --build "$build" --target help | sed -n 's/^\(kestrel_feed[a-z_]*\): .*/\1/p' |
    grep -v -e _objects -e _testing -e _json || true)
  # shellcheck disable=SC2086 # a word list
  cmake --build "$build" --target $targets
fi
mkdir -p tests/install/symbols
found=0
while IFS= read -r library; do
  name=$(basename "$library")
  name=${name%%.so*}
  bash tools/exported_symbols.sh "$library" >"tests/install/symbols/$name.txt"
  echo "tests/install/symbols/$name.txt: $(wc -l <"tests/install/symbols/$name.txt") symbols"
  found=1
done < <(find "$build" -name 'libkestrel_feed*.so' -not -path '*/CMakeFiles/*')
[ "$found" = 1 ] || { echo "no shared feed library in $build (BUILD_SHARED_LIBS off?)" >&2; exit 1; }
