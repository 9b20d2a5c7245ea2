#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite in the test environment.
#   PYLO_SANITIZE=1 ./test.sh   the same under AddressSanitizer, LeakSanitizer and
#                               UndefinedBehaviorSanitizer, in ./build-sanitize
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
if [ "${PYLO_SANITIZE:-}" = 1 ]; then
  build=${PYLO_BUILD_DIR:-$root/build-sanitize}
  configure=(-DPYLO_BUILD_BENCHMARKS=OFF)
else
  build=${PYLO_BUILD_DIR:-$root/build}
  configure=()
fi
"$root/scripts/deps.sh"
PYLO_BUILD_DIR="$build" "$root/scripts/build.sh" "${configure[@]}"
exec "$root/scripts/test-session.sh" ctest --test-dir "$build" --output-on-failure --parallel "${PYLO_TEST_JOBS:-$(nproc)}" "$@"
