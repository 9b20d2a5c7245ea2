#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite in the test environment.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${PYLO_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
PYLO_BUILD_DIR="$build" "$root/scripts/build.sh"
exec "$root/scripts/test-session.sh" ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
