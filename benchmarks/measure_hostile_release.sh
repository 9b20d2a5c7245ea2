#!/usr/bin/env bash
# Measures the program's peak memory against the stand-in's hostile fixture set
# (tools/standin_server/fixtures/hostile/: a week nested 10,000 deep, a store answer of 50 MB, an
# article of 20 MB), and against the usual fixtures for comparison, in a Release build of its own.
# Inside the test session (Xvfb, software rendering) it signs in as "student", then opens the
# schedule, the news feed, an article and the store, each in a launch of its own (the keyring keeps
# the session), and prints each launch's peak resident memory (VmHWM) and whether it still ran.
# Screenshots of each view go to <build-dir>/hostile-screenshots/.
#   benchmarks/measure_hostile_release.sh [--clean] [build-dir]   (default build-dir: build-release)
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

if [ "${PYLO_IN_TEST_SESSION:-}" != 1 ]; then
  "$root/scripts/deps.sh" xdotool imagemagick
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPYLO_BUILD_TESTS=OFF -DPYLO_BUILD_BENCHMARKS=OFF
  cmake --build "$dir" --parallel "${PYLO_JOBS:-2}" --target pylo_hub standin_server
  status=0
  PYLO_BUILD_DIR="$dir" "$root/scripts/test-session.sh" "$0" "$dir" || status=$?
  if [ "$clean" = 1 ]; then rm -rf "$dir"; fi
  exit $status
fi

work=$(mktemp -d)
shots="$dir/hostile-screenshots"
mkdir -p "$shots"
"$root/tools/standin_server/make_test_certs.sh" "$work/certs" >/dev/null
pin=$(cat "$work/certs/server.sha256")
standin_pid=""
stop_standin() {
  if [ -n "$standin_pid" ]; then kill "$standin_pid" 2>/dev/null || true; wait "$standin_pid" 2>/dev/null || true; fi
  standin_pid=""
}
trap 'stop_standin; rm -rf "$work"' EXIT

start_standin() { # $1: port, $2: extra option or empty
  "$dir/tools/standin_server/standin_server" --port "$1" --cert "$work/certs/server.pem" \
    --key "$work/certs/server.key" $2 >"$work/standin.log" 2>&1 &
  standin_pid=$!
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the stand-in did not start" >&2
  exit 1
}

# One launch: $1 label, $2 home, $3 port, $4 route to open (empty: none), $5 sign in (1/0).
launch() {
  local label=$1 home=$2 port=$3 route=$4 signin=$5 base="https://127.0.0.1:$3"
  HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    PYLO_API_BASE_URL="$base" PYLO_SITE_BASE_URL="$base" PYLO_THEMES_BASE_URL="$base" PYLO_ASSET_BASE_URL="$base" \
    PYLO_PRODUCT_DOMAIN="127.0.0.1" PYLO_API_CERT_PINS="$pin" PYLO_EXTRA_CA_FILE="$work/certs/ca.pem" \
    PYLO_OPEN_ROUTE="$route" "$dir/pylo_hub/pylo_hub" >"$work/$label.log" 2>&1 &
  local pid=$!
  sleep 8
  if [ "$signin" = 1 ]; then
    xdotool type --delay 30 "student"
    xdotool key Tab
    xdotool type --delay 30 "student"
    xdotool key Return
  fi
  sleep 12
  local alive=yes
  kill -0 "$pid" 2>/dev/null || alive=no
  local peak
  peak=$(awk '/^VmHWM/ {print $2 " " $3}' "/proc/$pid/status" 2>/dev/null || echo "?")
  import -window root "$shots/$label.png" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  printf '%-28s peak resident memory %-12s still running: %s\n' "$label" "$peak" "$alive"
}

run_set() { # $1: name, $2: stand-in option
  local port=$((20000 + RANDOM % 20000)) home="$work/home-$1"
  mkdir -p "$home"
  start_standin "$port" "$2"
  launch "$1-schedule" "$home" "$port" "" 1
  launch "$1-news" "$home" "$port" "/news" 0
  launch "$1-article" "$home" "$port" "/news/n1" 0
  launch "$1-store" "$home" "$port" "/store" 0
  stop_standin
}

run_set usual ""
run_set hostile "--hostile"
echo "screenshots: $shots"
