#!/usr/bin/env bash
# Measures what a new contributor's first `./test.sh` costs: a fresh clone of this repository's
# HEAD, an empty compiler cache of its own, the whole build and every suite.
#   scripts/measure-fresh-build.sh [--cores LIST] [--sanitize] [--keep]
#     --cores LIST   pin the whole run to these processors (taskset -c LIST), e.g. 0,1
#     --sanitize     the sanitizer build (PYLO_SANITIZE=1 ./test.sh, in build-sanitize/)
#     --keep         leave the clone behind (its path is printed)
# Prints the wall time of the build and of the suites, the build directory's size, and the
# suites' result. The run's own logs stay in the clone's measure/ folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cores=""
sanitize=0
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --sanitize) sanitize=1; shift ;;
    --keep) keep=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pylo-fresh.XXXXXX")
git clone --quiet "$root" "$work/clone"
mkdir -p "$work/ccache" "$work/clone/measure"
export CCACHE_DIR="$work/ccache"
pin=()
jobs=$(nproc)
if [ -n "$cores" ]; then
  pin=(taskset -c "$cores")
  jobs=$(taskset -c "$cores" nproc)
fi
build_dir=build
env_extra=()
if [ "$sanitize" = 1 ]; then
  build_dir=build-sanitize
  env_extra=(PYLO_SANITIZE=1)
fi
cd "$work/clone"
"$root/scripts/deps.sh"

start=$(date +%s)
set +e
env "${env_extra[@]}" PYLO_BUILD_JOBS="$jobs" "${pin[@]}" ./scripts/build.sh \
  $([ "$sanitize" = 1 ] && echo -DPYLO_BUILD_BENCHMARKS=OFF) >measure/build.log 2>&1
build_status=$?
built=$(date +%s)
suites_status=1
if [ $build_status -eq 0 ]; then
  env "${env_extra[@]}" PYLO_TEST_JOBS="$jobs" "${pin[@]}" ./scripts/test-session.sh \
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" >measure/test.log 2>&1
  suites_status=$?
fi
set -e
done_at=$(date +%s)

echo "fresh clone of $(git rev-parse --short HEAD), ${jobs} processor(s)${cores:+ (taskset -c $cores)}, empty compiler cache${env_extra[*]:+, ${env_extra[*]}}"
echo "build:  $(( (built - start) / 60 )) min $(( (built - start) % 60 )) s (exit $build_status)"
echo "suites: $(( (done_at - built) / 60 )) min $(( (done_at - built) % 60 )) s (exit $suites_status): $(grep -E 'tests passed|tests failed' measure/test.log | tail -1)"
echo "total:  $(( (done_at - start) / 60 )) min $(( (done_at - start) % 60 )) s"
echo "$build_dir/: $(du -sh "$build_dir" | cut -f1)   compiler cache: $(du -sh "$CCACHE_DIR" | cut -f1)"
if [ "$keep" = 1 ]; then
  echo "clone kept at $work/clone"
else
  rm -rf "$work"
fi
