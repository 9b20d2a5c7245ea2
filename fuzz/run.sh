#!/bin/sh
# Builds the libFuzzer targets with clang in a build directory of their own and runs each one for a
# bounded time over its seed corpus. Crashes, leaks and hangs are written to <build>/fuzz-artifacts/.
#   fuzz/run.sh [seconds per target]          default 60
#   PYLO_FUZZ_BUILD_DIR=...                   default ./build-fuzz
#   PYLO_FUZZ_TARGETS="fuzz_week_mapper"      default: every fuzz/fuzz_*.cpp
#   PYLO_BUILD_JOBS=N                         parallel compile jobs (default: every processor)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${PYLO_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}

if [ -z "${PYLO_FUZZ_TARGETS:-}" ]; then
    PYLO_FUZZ_TARGETS=""
    for src in "$here"/fuzz_*.cpp; do
        PYLO_FUZZ_TARGETS="$PYLO_FUZZ_TARGETS $(basename "$src" .cpp)"
    done
fi

# The project's packages, and the fuzzing compiler with its sanitizer and libFuzzer runtimes, which
# only this script needs.
"$root/scripts/deps.sh" clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPYLO_BUILD_FUZZERS=ON -DPYLO_BUILD_TESTS=OFF -DPYLO_BUILD_BENCHMARKS=OFF
# shellcheck disable=SC2086 # one word per target
cmake --build "$build" --parallel "${PYLO_BUILD_JOBS:-$(nproc)}" --target $PYLO_FUZZ_TARGETS

status=0
for target in $PYLO_FUZZ_TARGETS; do
    name=${target#fuzz_}
    # The working corpus grows in the build directory; the seeds in the tree stay as they are.
    work="$build/fuzz-corpus/$name"
    artifacts="$build/fuzz-artifacts/$name"
    mkdir -p "$work" "$artifacts"
    echo "== $target: ${seconds}s"
    if ! TZ=Europe/Moscow "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$here/corpus/$name"; then
        echo "!! $target found a problem; see $artifacts"
        status=1
    fi
done
exit $status
