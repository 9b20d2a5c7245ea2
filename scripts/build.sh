#!/usr/bin/env bash
# Configures and builds the tree into $PYLO_BUILD_DIR (default: ./build).
#   PYLO_BUILD_TYPE   Debug (default), Release, RelWithDebInfo
#   PYLO_BUILD_JOBS   parallel compile jobs (default: the number of processors this may use)
#   PYLO_SANITIZE     1: AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer on;
#                     0: off; unset: as the build directory was configured before
# Extra arguments go to the configure step (-DNAME=VALUE).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PYLO_BUILD_DIR:-$root/build}
type=${PYLO_BUILD_TYPE:-Debug}
options=(-DCMAKE_BUILD_TYPE="$type")
case "${PYLO_SANITIZE:-}" in
  1) options+=(-DPYLO_SANITIZE=ON) ;;
  0) options+=(-DPYLO_SANITIZE=OFF) ;;
  "") ;;
  *) echo "PYLO_SANITIZE must be 1 or 0, not '$PYLO_SANITIZE'" >&2; exit 2 ;;
esac
# Configuring every time is cheap when nothing changed, and it is what picks up a changed option,
# a new source file or a CMakeLists edit that the build step alone would not notice in time.
cmake -S "$root" -B "$build" -G Ninja "${options[@]}" "$@"
cmake --build "$build" --parallel "${PYLO_BUILD_JOBS:-$(nproc)}"
