#!/usr/bin/env bash
# Accepts the look suite's new pictures as references, once a person has looked at them.
#   scripts/accept-look.sh                 every new picture of the last run
#   scripts/accept-look.sh 'article*'      those whose name fits the pattern (a shell pattern)
#   scripts/accept-look.sh 'dark-480/*'    those of one set
# The new pictures are <build>/look/<set>/<name>.png (PYLO_BUILD_DIR, default ./build), each with
# <name>.diff.png beside it; they are copied to pylo_hub/tests/look/references/<set>/<name>.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PYLO_BUILD_DIR:-$root/build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
pattern=${1:-*}
new="$build/look"
references="$root/pylo_hub/tests/look/references"

if [ ! -d "$new" ]; then
  echo "accept-look: no new pictures under $new (run the look suite first: ./test.sh -R hub_look)" >&2
  exit 1
fi
accepted=0
while IFS= read -r -d '' file; do
  relative=${file#"$new"/}
  set_name=${relative%%/*}
  name=$(basename "$relative" .png)
  # shellcheck disable=SC2053 # the pattern is meant to match as a pattern
  if [[ $name != $pattern && $relative != $pattern && $set_name/$name != $pattern ]]; then
    continue
  fi
  mkdir -p "$references/$set_name"
  cp "$file" "$references/$set_name/$name.png"
  echo "accepted $set_name/$name"
  accepted=$((accepted + 1))
done < <(find "$new" -name '*.png' ! -name '*.diff.png' -print0 | sort -z)
if [ "$accepted" -eq 0 ]; then
  echo "accept-look: no new picture fits '$pattern'" >&2
  exit 1
fi
echo "accept-look: $accepted pictures accepted; commit them with the change they show"
