#!/usr/bin/env bash
# Runs a command inside the test environment: a private D-Bus session with an unlocked
# gnome-keyring, a private XDG_RUNTIME_DIR, and an Xvfb display with an XEmbed system tray host
# (trayer) for the views and the tray. Everything started here is stopped here.
set -euo pipefail

if [ "${PYLO_IN_TEST_SESSION:-}" != 1 ]; then
  runtime=$(mktemp -d /tmp/pylo-runtime.XXXXXX)
  chmod 700 "$runtime"
  cleanup() {
    if [ -n "${trayer_pid:-}" ]; then kill "$trayer_pid" 2>/dev/null || true; wait "$trayer_pid" 2>/dev/null || true; fi
    if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$runtime"
  }
  trap cleanup EXIT
  exec 3>"$runtime/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$runtime/display" ] && break; sleep 0.05; done
  exec 3>&-
  display=":$(head -n1 "$runtime/display")"
  # The tray host owns the display's system tray selection from now on; suites that need it
  # check PYLO_TRAY_HOST and wait for the selection themselves.
  tray_host=0
  if command -v trayer >/dev/null; then
    DISPLAY="$display" trayer --edge top --align right --widthtype request --height 32 \
      --SetDockType true --SetPartialStrut false --transparent false >"$runtime/trayer.log" 2>&1 &
    trayer_pid=$!
    tray_host=1
  fi
  status=0
  PYLO_IN_TEST_SESSION=1 PYLO_TRAY_HOST="$tray_host" XDG_RUNTIME_DIR="$runtime" DISPLAY="$display" \
    XDG_DATA_HOME="$runtime/data" dbus-run-session -- "$0" "$@" || status=$?
  exit $status
fi

# Inside the session bus: a keyring daemon whose login keyring is unlocked with a fixed password.
mkdir -p "$XDG_DATA_HOME"
eval "$(printf 'pylo-test-keyring' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
keyring_pid=${GNOME_KEYRING_PID:-}
status=0
"$@" || status=$?
if [ -n "$keyring_pid" ]; then kill "$keyring_pid" 2>/dev/null || true; fi
exit $status
