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
  # Xvfb writes its display number to the pipe once it accepts clients; if it cannot start, it
  # exits and the pipe reaches its end with nothing written. Either way the read returns.
  mkfifo "$runtime/display"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
  xvfb_pid=$!
  number=""
  read_status=0
  read -r -t 60 number <"$runtime/display" || read_status=$?
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    if [ "$read_status" -gt 128 ]; then
      reason="it did not report a display number within 60 s"
    else
      xvfb_status=0
      wait "$xvfb_pid" || xvfb_status=$?
      xvfb_pid=""
      if [ "$xvfb_status" -eq 127 ]; then
        reason="the Xvfb program is not installed (scripts/deps.sh installs it)"
      else
        reason="it exited with status $xvfb_status"
      fi
    fi
    echo "test-session: the X server (Xvfb) did not start: $reason." >&2
    if [ -s "$runtime/xvfb.log" ]; then
      echo "test-session: its output:" >&2
      sed 's/^/  /' "$runtime/xvfb.log" >&2
    fi
    exit 1
  fi
  display=":$number"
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
  # The bus starts the notification server (dunst) when a suite first calls it, with the bus's
  # environment: an empty configuration directory gives it its packaged defaults, not a user's.
  PYLO_IN_TEST_SESSION=1 PYLO_TRAY_HOST="$tray_host" XDG_RUNTIME_DIR="$runtime" DISPLAY="$display" \
    XDG_DATA_HOME="$runtime/data" XDG_CONFIG_HOME="$runtime/config" dbus-run-session -- "$0" "$@" || status=$?
  exit $status
fi

# Inside the session bus: a keyring daemon whose login keyring is unlocked with a fixed password.
mkdir -p "$XDG_DATA_HOME"
eval "$(printf 'pylo-test-keyring' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
keyring_pid=${GNOME_KEYRING_PID:-}
# The accessibility bus of this session, where a suite that switches its bridge on
# (QT_LINUX_ACCESSIBILITY_ALWAYS_ON) reads its tree as a screen reader would.
a11y_pid=""
if [ -x /usr/libexec/at-spi-bus-launcher ]; then
  /usr/libexec/at-spi-bus-launcher >/dev/null 2>&1 &
  a11y_pid=$!
fi
status=0
"$@" || status=$?
if [ -n "$a11y_pid" ]; then kill "$a11y_pid" 2>/dev/null || true; wait "$a11y_pid" 2>/dev/null || true; fi
if [ -n "$keyring_pid" ]; then kill "$keyring_pid" 2>/dev/null || true; fi
exit $status
