#!/usr/bin/env bash
# Measures the program's peak memory per view against the stand-in's hostile fixture set
# (tools/standin_server/fixtures/sets/hostile/, `--set hostile`) and, for comparison, against the
# sample data alone, in a Release build of its own. Inside a test session of their own (Xvfb,
# software rendering; the keyring holds one session) each user first signs in once as a user
# would (typing into the sign-in page) in a home of their own, which then gets the group of the
# sample week; each view is then a launch of its own in that home, opened through
# PYLO_OPEN_ROUTE, and after a while the launch's peak resident memory (VmHWM) is read and a
# screenshot kept.
# Under the hostile set "student" gets the hostile pictures and addresses (teacher photos, the
# avatar, news covers, article pictures, add-on icons) and "admin" the week nested 10,000 deep and
# the store list of 50 MB; the article h8 is 20 MB for everyone.
#   benchmarks/measure_hostile_release.sh [--seconds N] [--bound-mib M] [build-dir]
#                         (defaults: 20 s per view, bound 400 MiB, build-dir build-release)
# It builds only the program and the stand-in in the build directory (configured as Release first
# when it is not configured yet) and fails when a launch ended early or went past the bound.
# Screenshots go to <build-dir>/hostile-screenshots/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=20
bound=400
phase=""
dir="$root/build-release"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift ;;
    --bound-mib) bound=$2; shift ;;
    --phase) phase=$2; shift ;;
    *) dir=$1 ;;
  esac
  shift
done

if [ "${PYLO_IN_TEST_SESSION:-}" != 1 ]; then
  "$root/scripts/deps.sh" xdotool imagemagick sqlite3 curl
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPYLO_BUILD_TESTS=OFF -DPYLO_BUILD_BENCHMARKS=OFF
  fi
  cmake --build "$dir" --parallel "${PYLO_BUILD_JOBS:-2}" --target pylo_hub standin_server
  # The signed-in session is the keyring's, one for every home of a test session: each user's
  # runs get a test session of their own.
  status=0
  for phase in usual hostile-student hostile-admin; do
    PYLO_BUILD_DIR="$dir" "$root/scripts/test-session.sh" "$0" --phase "$phase" --seconds "$seconds" \
      --bound-mib "$bound" "$dir" || status=1
  done
  echo "screenshots and logs: $dir/hostile-screenshots"
  exit $status
fi

work=$(mktemp -d)
shots="$dir/hostile-screenshots"
mkdir -p "$shots"
program="$dir/pylo_hub/pylo_hub"
base=""
# shellcheck source=benchmarks/program_launch.sh
. "$root/benchmarks/program_launch.sh"
make_certs
standin_pid=""
stop_standin() {
  if [ -n "$standin_pid" ]; then kill "$standin_pid" 2>/dev/null || true; wait "$standin_pid" 2>/dev/null || true; fi
  standin_pid=""
}
trap 'stop_program; stop_standin; rm -rf "$work"' EXIT

port=""
start_standin() { # $@: extra options of the stand-in
  port=$(free_port)
  base="https://127.0.0.1:$port"
  "$dir/tools/standin_server/standin_server" --port "$port" --cert "$work/certs/server.pem" \
    --key "$work/certs/server.key" "$@" >"$work/standin.log" 2>&1 &
  standin_pid=$!
  await_listener "$port" "$standin_pid" "$work/standin.log"
}

status=0

# A user's first start: signed in, the analytics question declined, and the group the week is
# for stored in the user's database as the work-mode page would (its rows are plain text), so
# that later starts open on a week with lessons.
prepare_user() { # $1 home, $2 user, $3 user id, $4 the access tokens the stand-in gives the user
  local home=$1 user=$2 id=$3 log="$shots/prepare-$2.log"
  mkdir -p "$home"
  start_program "$home" "" "$log"
  local window
  window=$(window_of_program "$log")
  if [ -z "$window" ] || ! grep -q "First frame of /login" "$log"; then
    echo "$user: the sign-in page did not show (see $log)" >&2
    exit 1
  fi
  sign_in "$window" "$user"
  sleep 6
  xdotool mousemove --window "$window" 707 589 click 1 # "Отклонить"
  sleep 1
  stop_program
  local key value token
  for key in work_mode faculty_name group_name; do
    case "$key" in
      work_mode) value=student ;;
      faculty_name) value="Факультет информационных технологий" ;;
      group_name) value="ИС-21_1" ;;
    esac
    sqlite3 "$home/Documents/pylo_hub_$id.db" "INSERT OR REPLACE INTO app_settings (key, value) VALUES ('$key', '$value');"
    # The work mode also lives in the user's storage on the server, which a start reads back.
    for token in $4; do
      curl -sk -o /dev/null -X POST "https://127.0.0.1:$port/api/storage/set" -H "authorization: Bearer $token" \
        -H "content-type: application/json" --data "{\"key\": \"$key\", \"value\": \"$value\"}"
    done
  done
}

# One view: $1 label, $2 home, $3 user, $4 route to open (empty: the week).
launch() {
  local label=$1 home=$2 user=$3 route=$4 log="$shots/$1.log"
  start_program "$home" "$route" "$log"
  local window
  window=$(window_of_program "$log")
  if [ -z "$window" ]; then
    printf '%-26s the window did not show (see %s)\n' "$label" "$log"
    stop_program
    status=1
    return
  fi
  if grep -q "First frame of /login" "$log"; then sign_in "$window" "$user"; fi
  local alive=yes
  for _ in $(seq 1 "$seconds"); do
    sleep 1
    kill -0 "$program_pid" 2>/dev/null || { alive=no; break; }
  done
  local peak="?"
  if [ "$alive" = yes ]; then
    peak=$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$program_pid/status")
    import -window root "$shots/$label.png" 2>/dev/null || true
  fi
  stop_program
  printf '%-26s peak resident memory %5s MiB  still running: %s\n' "$label" "$peak" "$alive"
  if [ "$alive" != yes ] || [ "$peak" -gt "$bound" ]; then status=1; fi
}

case "$phase" in
  usual)
    echo "sample data (bound $bound MiB, $seconds s per view):"
    start_standin
    prepare_user "$work/student" student 1 "standin-access-1 standin-access-2"
    launch usual-week "$work/student" student ""
    launch usual-feed "$work/student" student /news
    launch usual-article "$work/student" student /news/n1
    launch usual-store "$work/student" student /store
    ;;
  hostile-student)
    echo "hostile fixture set, as student:"
    start_standin --set hostile
    prepare_user "$work/student" student 1 "standin-access-1 standin-access-2"
    launch hostile-week-pictures "$work/student" student ""
    launch hostile-feed "$work/student" student /news
    launch hostile-article-pictures "$work/student" student /news/h1
    launch hostile-article-20mb "$work/student" student /news/h8
    launch hostile-store-icons "$work/student" student /store
    ;;
  hostile-admin)
    echo "hostile fixture set, as admin:"
    start_standin --set hostile
    prepare_user "$work/admin" admin 2 standin-access-admin
    launch hostile-week-nested "$work/admin" admin ""
    launch hostile-store-50mb "$work/admin" admin /store
    ;;
  *)
    echo "unknown phase '$phase'" >&2
    exit 2
    ;;
esac
stop_standin
exit $status
