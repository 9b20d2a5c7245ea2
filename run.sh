#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in API server on 127.0.0.1 with sample data,
# and then the application window against it. Closing the window hides it to the tray; the
# tray's "Выход" (or Ctrl+C here) ends the program, and the stand-in with it.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${PYLO_BUILD_DIR:-$root/build}
port=${PYLO_STANDIN_PORT:-8443}
"$root/scripts/deps.sh"
PYLO_BUILD_DIR="$build" "$root/scripts/build.sh"
"$root/tools/standin_server/make_test_certs.sh" "$build/run-certs"
pin=$(cat "$build/run-certs/server.sha256")
# PYLO_STANDIN_SETS: fixture sets answered ahead of the sample data, for example "hostile".
sets=()
for set in ${PYLO_STANDIN_SETS:-}; do sets+=(--set "$set"); done

"$build/tools/standin_server/standin_server" --port "$port" \
  --cert "$build/run-certs/server.pem" --key "$build/run-certs/server.key" --control "${sets[@]}" &
standin_pid=$!
trap 'kill "$standin_pid" 2>/dev/null || true; wait "$standin_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$standin_pid" 2>/dev/null || { echo "The stand-in server did not start" >&2; exit 1; }
  sleep 0.1
done

echo "API stand-in: https://127.0.0.1:$port (CA: $build/run-certs/ca.pem, pin: $pin)"
echo "Sign in with the user name \"student\" and any non-empty password (the stand-in accepts every"
echo "password and answers with the sample student's account), for example: student / student"
echo "The user name \"admin\" with any non-empty password is an administrator (and developer), for example: admin / admin"

base="https://127.0.0.1:$port"
# The stand-in is the product domain here, so the themes service gets the user's token as it would.
PYLO_API_BASE_URL="$base" PYLO_SITE_BASE_URL="$base" PYLO_THEMES_BASE_URL="$base" PYLO_ASSET_BASE_URL="$base" \
  PYLO_PRODUCT_DOMAIN="127.0.0.1" \
  PYLO_API_CERT_PINS="$pin" PYLO_EXTRA_CA_FILE="$build/run-certs/ca.pem" \
  "$build/pylo_hub/pylo_hub" "$@"
