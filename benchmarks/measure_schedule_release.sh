#!/usr/bin/env bash
# Measures the schedule page's benchmarks in an optimised build: configures a Release build
# directory of its own with only what the benchmarks need (no test suites), builds the two
# schedule benchmarks and runs them inside the test session (Xvfb, software rendering).
#   benchmarks/measure_schedule_release.sh [build-dir]     (default: build-release)
# The build directory is large; remove it once the numbers are read (--clean does so at the end).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
clean=0
dir="$root/build-release"
for arg in "$@"; do
  case "$arg" in
    --clean) clean=1 ;;
    *) dir=$arg ;;
  esac
done

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
  -DPYLO_BUILD_TESTS=OFF -DPYLO_BUILD_BENCHMARKS=ON
cmake --build "$dir" --parallel "${PYLO_JOBS:-2}" --target bench_hub_schedule_page bench_hub_schedule_week_step

PYLO_BUILD_DIR="$dir" "$root/scripts/test-session.sh" "$dir/benchmarks/bench_hub_schedule_page" --benchmark_counters_tabular=true
PYLO_BUILD_DIR="$dir" "$root/scripts/test-session.sh" "$dir/benchmarks/bench_hub_schedule_week_step"

if [ "$clean" = 1 ]; then
  rm -rf "$dir"
fi
