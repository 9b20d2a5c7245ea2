#!/usr/bin/env bash
# Shows, in the real program against the stand-in, that picture hosts which hold their fetches
# leave every other picture loading. Six hosts of their own (stand-ins on ports of their own, as
# six addresses a developer may give add-on icons) answer their icon a byte every 10 s; the store
# lists those six add-ons first and twelve with icons of the stand-in itself after them. Inside a
# test session of its own (Xvfb, software rendering, the keyring) "student" signs in once as a user
# would; the store then opens through PYLO_OPEN_ROUTE, and after --seconds the script reports how
# many of the other icons the stand-in was asked for (and in which second the last one was), how
# many of the six hosts were asked, and keeps a screenshot.
#   benchmarks/measure_picture_hosts.sh [--seconds N] [--program PATH] [--label NAME] [build-dir]
#                         (defaults: 20 s, the build directory's program, build-dir build)
# --program holds another build's program against the same stand-ins (the stand-in and its
# "trickle" action are the build directory's). Screenshots go to <build-dir>/picture-hosts/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=20
dir="$root/build"
program=""
label=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift ;;
    --program) program=$2; shift ;;
    --label) label=$2; shift ;;
    *) dir=$1 ;;
  esac
  shift
done
program=${program:-$dir/pylo_hub/pylo_hub}
label=${label:-$(basename "$(dirname "$(dirname "$program")")")}

if [ "${PYLO_IN_TEST_SESSION:-}" != 1 ]; then
  "$root/scripts/deps.sh" xdotool imagemagick sqlite3 curl
  cmake --build "$dir" --parallel "${PYLO_BUILD_JOBS:-2}" --target pylo_hub standin_server
  exec env PYLO_BUILD_DIR="$dir" "$root/scripts/test-session.sh" "$0" --seconds "$seconds" --program "$program" \
    --label "$label" "$dir"
fi

work=$(mktemp -d)
shots="$dir/picture-hosts"
mkdir -p "$shots"
base=""
# shellcheck source=benchmarks/program_launch.sh
. "$root/benchmarks/program_launch.sh"
make_certs
pids=()
stop_all() {
  stop_program
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_all EXIT

started_port=""
start_standin() { # $1 log name, then the stand-in's options
  local log="$work/$1.log"
  shift
  started_port=$(free_port)
  "$dir/tools/standin_server/standin_server" --port "$started_port" --control "$@" >"$log" 2>&1 &
  pids+=($!)
  await_listener "$started_port" "$!" "$log"
}

start_standin main --cert "$work/certs/server.pem" --key "$work/certs/server.key"
port=$started_port
base="https://127.0.0.1:$port"
held=()
for i in 1 2 3 4 5 6; do
  start_standin "host$i" --no-tls
  held+=("$started_port")
  # A picture's worth of bytes, one every 10 s: about two hours for the whole icon.
  curl -sf -o /dev/null -X POST "http://127.0.0.1:$started_port/__standin/script" -H "content-type: application/json" \
    --data "{\"method\": \"GET\", \"path\": \"/icon.png\", \"text\": \"$(head -c 800 /dev/zero | tr '\0' 'x')\", \"content_type\": \"image/png\", \"action\": \"trickle\", \"delay_ms\": 10000, \"times\": -1}"
done
addons=$(python3 - "$base" "${held[@]}" <<'EOF'
import json, sys
base, held = sys.argv[1], sys.argv[2:]
addons = []
for i, p in enumerate(held):
    addons.append({"id": 900 + i, "name": f"Медленный {i + 1}", "version": "1.0", "description": "Иконка с хоста, который отдаёт по байту раз в 10 секунд",
                   "dev_name": "slow", "icon_url": f"http://127.0.0.1:{p}/icon.png", "downloads": 0, "is_active": True,
                   "status": "approved", "slug": f"slow-{i}", "dev_user_id": 2})
for i in range(12):
    addons.append({"id": 950 + i, "name": f"Обычный {i + 1}", "version": "1.0", "description": "Иконка со своего сервера",
                   "dev_name": "dev", "icon_url": f"{base}/app/assets/other-{i}.png", "downloads": 0, "is_active": True,
                   "status": "approved", "slug": f"usual-{i}", "dev_user_id": 2})
print(json.dumps({"addons": addons}, ensure_ascii=False))
EOF
)
# The catalogue and the installed list alike, whichever the store opens on.
for path in /api/addons /api/addons/my; do
  curl -sfk -o /dev/null -X POST "$base/__standin/script" -H "content-type: application/json" \
    --data "{\"method\": \"GET\", \"path\": \"$path\", \"body\": $addons, \"times\": -1}"
done

decline_usage_question() { # from the keyboard: the question opens on "Разрешить", "Отклонить" is before it
  xdotool key shift+Tab
  sleep 0.3
  xdotool key Return
  sleep 1
}

# The first start: the sign-in page, typed into as a user would, and the usage question declined.
home="$work/student"
mkdir -p "$home"
start_program "$home" "" "$shots/$label-sign-in.log"
window=$(window_of_program "$shots/$label-sign-in.log")
if [ -z "$window" ] || ! grep -q "First frame of /login" "$shots/$label-sign-in.log"; then
  echo "the sign-in page did not show (see $shots/$label-sign-in.log)" >&2
  exit 1
fi
sign_in "$window" student
sleep 6
decline_usage_question
sleep 1
stop_program

# The store, opened as a start of its own.
start_program "$home" /store "$shots/$label-store.log"
window=$(window_of_program "$shots/$label-store.log")
[ -n "$window" ] || { echo "the store did not show (see $shots/$label-store.log)" >&2; exit 1; }
asked_in=()
for second in $(seq 1 "$seconds"); do
  sleep 1
  count=$(curl -sfk "$base/__standin/received" | python3 -c '
import json, sys
print(len({r["path"] for r in json.load(sys.stdin) if r["path"].startswith("/app/assets/other-")}))')
  asked_in+=("$count")
done
# The icons that come after the held ones, scrolled into view.
decline_usage_question
xdotool mousemove --window "$window" 640 500
for _ in $(seq 1 10); do xdotool click 5; sleep 0.1; done
sleep 1
import -window root "$shots/$label-store.png" 2>/dev/null || true
hosts=0
for p in "${held[@]}"; do
  n=$(curl -sf "http://127.0.0.1:$p/__standin/received" | python3 -c 'import json, sys; print(len(json.load(sys.stdin)))')
  [ "$n" -gt 0 ] && hosts=$((hosts + 1))
done
stop_program
last=0
for i in "${!asked_in[@]}"; do
  if [ "${asked_in[$i]}" != "${asked_in[$((i > 0 ? i - 1 : 0))]}" ] || { [ "$i" = 0 ] && [ "${asked_in[0]}" != 0 ]; }; then
    last=$((i + 1))
  fi
done
printf '%s: other icons asked for within %s s: %s of 12 (the last in second %s); holding hosts asked: %s of 6\n' \
  "$label" "$seconds" "${asked_in[-1]}" "$last" "$hosts"
echo "per second: ${asked_in[*]}"
echo "screenshot: $shots/$label-store.png"
