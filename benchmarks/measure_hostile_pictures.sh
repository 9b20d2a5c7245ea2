#!/usr/bin/env bash
# Runs the program (an optimised build of its own) against the stand-in's hostile fixture set
# (`--set hostile`) as "student", who gets its pictures and addresses: teacher photos, the avatar,
# add-on icons, news covers and article pictures that point into this computer, at other schemes,
# at a picture that never ends, one of 40000 x 40000 pixels, an empty and a truncated one. For
# each of the week, the news feed with an article and the add-on store it signs in as a user
# would (typing into the sign-in page), samples the program's
# resident memory every second and saves a picture of the window. It prints the peak resident
# memory of each run and fails when the program ended early or went past the bound.
#   benchmarks/measure_hostile_pictures.sh [--seconds N] [--bound-mib M] [build-dir]
#                                  (defaults: 60 s per run, 400 MiB, build-dir build-release)
# The pictures go to <build-dir>/hostile-pictures/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
bound=400
dir="$root/build-release"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift ;;
    --bound-mib) bound=$2; shift ;;
    *) dir=$1 ;;
  esac
  shift
done

if [ "${PYLO_IN_TEST_SESSION:-}" != 1 ]; then
  "$root/scripts/deps.sh" xdotool imagemagick
  # The program and the stand-in only: no suites, no benchmarks.
  PYLO_BUILD_TYPE=Release PYLO_BUILD_DIR="$dir" "$root/scripts/build.sh" -DPYLO_BUILD_TESTS=OFF -DPYLO_BUILD_BENCHMARKS=OFF
  PYLO_BUILD_DIR="$dir" exec "$root/scripts/test-session.sh" "$0" --seconds "$seconds" --bound-mib "$bound" "$dir"
fi

out="$dir/hostile-pictures"
mkdir -p "$out"
"$root/tools/standin_server/make_test_certs.sh" "$dir/run-certs" >/dev/null
pin=$(cat "$dir/run-certs/server.sha256")
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base="https://127.0.0.1:$port"

"$dir/tools/standin_server/standin_server" --port "$port" --set hostile \
  --cert "$dir/run-certs/server.pem" --key "$dir/run-certs/server.key" >"$out/standin.log" 2>&1 &
standin_pid=$!
program_pid=""
stop() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  kill "$standin_pid" 2>/dev/null || true
  wait "$standin_pid" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

status=0
# One run: a fresh home, sign in as `user`, open `route` (empty: the week), measure, picture.
run() {
  local name=$1 user=$2 route=$3
  local home
  home=$(mktemp -d)
  HOME="$home" XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    PYLO_API_BASE_URL="$base" PYLO_SITE_BASE_URL="$base" PYLO_THEMES_BASE_URL="$base" PYLO_ASSET_BASE_URL="$base" \
    PYLO_PRODUCT_DOMAIN="127.0.0.1" PYLO_API_CERT_PINS="$pin" PYLO_EXTRA_CA_FILE="$dir/run-certs/ca.pem" \
    PYLO_OPEN_ROUTE="$route" "$dir/pylo_hub/pylo_hub" >"$out/$name.log" 2>&1 &
  program_pid=$!
  local window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --pid "$program_pid" --onlyvisible 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && grep -q "First frame of /login" "$out/$name.log" && break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    echo "$name: the window did not show" >&2
    status=1
    return
  fi
  # The sign-in page: the user name field first, then the password; Enter signs in.
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key --window "$window" Tab
  xdotool type --window "$window" --delay 30 "$user"
  xdotool key --window "$window" Return
  xdotool type --window "$window" --delay 30 "$user"
  xdotool key --window "$window" Return
  local peak=0 rss=0 alive=1
  for i in $(seq 1 "$seconds"); do
    sleep 1
    if ! kill -0 "$program_pid" 2>/dev/null; then alive=0; break; fi
    rss=$(awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$program_pid/status")
    [ "$rss" -gt "$peak" ] && peak=$rss
    if [ "$name" = news ] && [ "$i" = 15 ]; then
      # The first card's article: its pictures go through the rich-text provider.
      import -window root "$out/$name-feed.png"
      xdotool key --window "$window" Tab Tab Return
    fi
  done
  if [ "$alive" = 1 ]; then
    import -window root "$out/$name.png"
    hwm=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$program_pid/status")
    kill "$program_pid"
    wait "$program_pid" 2>/dev/null || true
  else
    hwm="?"
  fi
  program_pid=""
  rm -rf "$home"
  echo "$name: alive=$alive, resident peak sampled ${peak} MiB, kernel high-water mark ${hwm} MiB (bound ${bound} MiB)"
  if [ "$alive" != 1 ] || [ "$hwm" -gt "$bound" ]; then status=1; fi
}

run week student ""
run news student /news
run store student /store
echo "Pictures and logs: $out"
exit $status
