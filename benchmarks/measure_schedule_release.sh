#!/usr/bin/env bash
# Measures the schedule page's benchmarks in an optimised build: configures a Release build
# directory of its own with only what the benchmarks need (no test suites), builds the two
# schedule benchmarks and runs them inside the test session (Xvfb, software rendering).
#   benchmarks/measure_schedule_release.sh [--instructions] [--clean] [build-dir]
#                                                               (default build-dir: build-release)
# --instructions also counts, under callgrind, the instructions the UI thread runs in a live
# second of the page and of the bare window. The live second's time depends much on how warm the
# processor is; the counts do not, and their difference is the page's own share.
# The build directory is large; remove it once the numbers are read (--clean does so at the end).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
clean=0
instructions=0
dir="$root/build-release"
for arg in "$@"; do
  case "$arg" in
    --clean) clean=1 ;;
    --instructions) instructions=1 ;;
    *) dir=$arg ;;
  esac
done

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
  -DPYLO_BUILD_TESTS=OFF -DPYLO_BUILD_BENCHMARKS=ON
cmake --build "$dir" --parallel "${PYLO_JOBS:-2}" --target bench_hub_schedule_page bench_hub_schedule_week_step

PYLO_BUILD_DIR="$dir" "$root/scripts/test-session.sh" "$dir/benchmarks/bench_hub_schedule_page" --benchmark_counters_tabular=true
PYLO_BUILD_DIR="$dir" "$root/scripts/test-session.sh" "$dir/benchmarks/bench_hub_schedule_week_step"

if [ "$instructions" = 1 ]; then
  "$root/scripts/deps.sh" valgrind
  out=$(mktemp -d)
  for bench in SchedulePageLiveSecond BareWindowLiveSecond; do
    # Each benchmark runs nine live seconds; only the seconds themselves are counted.
    PYLO_BUILD_DIR="$dir" "$root/scripts/test-session.sh" valgrind --tool=callgrind \
      --callgrind-out-file="$out/$bench" --toggle-collect='*liveSecond*' \
      "$dir/benchmarks/bench_hub_schedule_page" --benchmark_filter="BM_$bench" > "$out/$bench.log" 2>&1
    total=$(sed -n 's/^summary: //p' "$out/$bench")
    echo "$bench: $((total / 9)) instructions per live second"
  done
  rm -rf "$out"
fi

if [ "$clean" = 1 ]; then
  rm -rf "$dir"
fi
