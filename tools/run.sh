#!/usr/bin/env bash
# Installs what is missing, builds Kestrel and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"
