#!/usr/bin/env bash
# Configures and builds the tree into $PYLO_BUILD_DIR (default: ./build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PYLO_BUILD_DIR:-$root/build}
type=${PYLO_BUILD_TYPE:-Debug}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
