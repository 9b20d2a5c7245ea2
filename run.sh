#!/usr/bin/env bash
# Installs what is missing, builds, and starts the stand-in servers on 127.0.0.1 with sample data.
# The application window itself is not part of the tree yet; this starts what exists.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${PYLO_BUILD_DIR:-$root/build}
port=${PYLO_STANDIN_PORT:-8443}
"$root/scripts/deps.sh"
PYLO_BUILD_DIR="$build" "$root/scripts/build.sh"
"$root/tools/standin_server/make_test_certs.sh" "$build/run-certs"
echo "API stand-in: https://127.0.0.1:$port (CA: $build/run-certs/ca.pem, pin: $(cat "$build/run-certs/server.sha256"))"
exec "$build/tools/standin_server/standin_server" --port "$port" \
  --cert "$build/run-certs/server.pem" --key "$build/run-certs/server.key" --control
