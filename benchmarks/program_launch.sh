# shellcheck shell=bash
# Sourced by the measurement scripts that run the program as a user would, against stand-ins on
# 127.0.0.1, inside a test session (Xvfb, the keyring). The script sets, before it calls these:
#   root     the tree, work  a scratch directory of its own
#   program  the program to start
#   base     the stand-in's address the program is pointed at (https://127.0.0.1:PORT)
# make_certs sets pin; start_program sets program_pid, and stop_program ends that process.

program_pid=""
pin=""

# The stand-in's test certificates in $work/certs (server.pem, server.key, ca.pem), and their pin.
# shellcheck disable=SC2154 # root and work are the sourcing script's
make_certs() {
  "$root/tools/standin_server/make_test_certs.sh" "$work/certs" >/dev/null
  pin=$(cat "$work/certs/server.sha256")
}

# A port of 127.0.0.1 nothing listens on now.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Returns once something listens on the port; ends the script, with the log shown, when the
# process that was to listen ended or ten seconds went by.
await_listener() { # $1 port, $2 the listening process, $3 its log
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  echo "a stand-in did not start on port $1:" >&2
  cat "$3" >&2
  exit 1
}

# The program as a user would start it: a home of its own, and the route to open.
# shellcheck disable=SC2154 # program, base and work are the sourcing script's
start_program() { # $1 home, $2 route (empty: the week), $3 log file
  HOME="$1" XDG_DATA_HOME="$1/.local/share" XDG_CONFIG_HOME="$1/.config" XDG_CACHE_HOME="$1/.cache" \
    PYLO_API_BASE_URL="$base" PYLO_SITE_BASE_URL="$base" PYLO_THEMES_BASE_URL="$base" PYLO_ASSET_BASE_URL="$base" \
    PYLO_PRODUCT_DOMAIN="127.0.0.1" PYLO_API_CERT_PINS="$pin" PYLO_EXTRA_CA_FILE="$work/certs/ca.pem" \
    PYLO_OPEN_ROUTE="$2" "$program" >"$3" 2>&1 &
  program_pid=$!
}

stop_program() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; wait "$program_pid" 2>/dev/null || true; fi
  program_pid=""
}

# The program's window once its first page is drawn (empty when it did not show).
window_of_program() { # $1 log file
  local window=""
  for _ in $(seq 1 150); do
    window=$(xdotool search --pid "$program_pid" --onlyvisible 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && grep -q "First frame of /" "$1" && break
    window=""
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "$window"
}

# The sign-in page of the 1280 x 800 window: a click into the user name field, the name, Enter
# (on to the password), the name again as the password, Enter.
sign_in() { # $1 window, $2 user
  xdotool windowfocus --sync "$1" 2>/dev/null || true
  sleep 0.5
  xdotool mousemove --window "$1" 640 340 click 1
  sleep 0.3
  xdotool type --delay 30 "$2"
  xdotool key Return
  sleep 0.3
  xdotool type --delay 30 "$2"
  xdotool key Return
}
