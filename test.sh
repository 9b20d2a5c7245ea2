#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite in the test environment.
#   PYLO_SANITIZE=1 ./test.sh   the same under AddressSanitizer, LeakSanitizer and
#                               UndefinedBehaviorSanitizer, in ./build-sanitize
#   PYLO_LOOK=1 ./test.sh       the look suite's sets too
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
# The look suite's sets (label "look") run only when asked for: PYLO_LOOK=1 ./test.sh -R hub_look.
# On a fresh clone some of their pictures still differ from the references (see the contributor
# guide), so they are not yet part of every run.
select=()
if [ "${PYLO_LOOK:-}" != 1 ]; then
  select=(-LE look)
fi
exec "$root/scripts/test-session.sh" ctest --test-dir "$build" --output-on-failure --parallel "${PYLO_TEST_JOBS:-$(nproc)}" "${select[@]}" "$@"
