#!/usr/bin/env bash
# The test session runs no suite when its X server does not start, and says why: an X server that
# fails here stands in for a missing or broken Xvfb.
#   missing_x_server.sh <path of scripts/test-session.sh>
set -euo pipefail
session=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/Xvfb" <<'XVFB'
#!/bin/sh
echo "(EE) no screens found" >&2
exit 1
XVFB
chmod +x "$work/bin/Xvfb"

status=0
output=$(env -u PYLO_IN_TEST_SESSION -u DISPLAY PATH="$work/bin:$PATH" "$session" touch "$work/ran" 2>&1) || status=$?
fail() { echo "FAIL: $*"; echo "--- session output:"; echo "$output"; exit 1; }
[ "$status" -ne 0 ] || fail "the session succeeded without an X server"
[ ! -e "$work/ran" ] || fail "the command ran without an X server"
grep -q "Xvfb) did not start: it exited with status 1" <<<"$output" || fail "no reason given"
grep -q "no screens found" <<<"$output" || fail "the X server's own message is not shown"
echo "PASS"
