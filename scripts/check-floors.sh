#!/usr/bin/env bash
# Checks that no source file includes a header of a floor above its own (DESIGN.md, "Floors").
#   scripts/check-floors.sh   lists each include that climbs, with its file and line; fails if any
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The floors from the bottom up: a file may include its own floor and the floors below it.
# pylo_hub/src/main.cpp stands above them all.
floors=(
  pylo_core/src
  pylo_desktop/src
  pylo_hub/src/core
  pylo_hub/src/domain
  pylo_hub/src/data
  pylo_hub/src/presentation
  pylo_hub/src/di
  pylo_hub/src/app
)
# Where a quoted include is looked for after the including file's own directory. No path is
# found under two of them, so the first that holds it is the one the compiler takes.
include_roots=(pylo_hub/src pylo_desktop/src pylo_core/src)

# Sets `floor` to the index of the floor that holds path $1, or -1 outside every floor.
floor_of() {
  local i
  floor=-1
  for i in "${!floors[@]}"; do
    if [[ $1 == "${floors[$i]}"/* ]]; then
      floor=$i
      return
    fi
  done
}

# Sets `target` to the file that `#include "$2"` in file $1 names, or "" (a system or generated file).
resolve() {
  local candidate
  target=""
  for candidate in "${1%/*}/$2" "${include_roots[@]/%//$2}"; do
    if [[ -f $candidate ]]; then
      target=$candidate
      break
    fi
  done
  # A path that steps up with ".." is taken by what it comes to.
  if [[ $target == *..* ]]; then
    target=$(realpath -m --relative-to=. "$target")
  fi
}

mapfile -t files < <(find "${floors[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
climbs=0
checked=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  name=${text#*\"}
  name=${name%%\"*}
  resolve "$file" "$name"
  [[ -n $target ]] || continue
  checked=$((checked + 1))
  floor_of "$file"
  from=$floor
  floor_of "$target"
  if ((floor > from)); then
    echo "$file:$line: includes $name, of ${floors[$floor]}, above ${floors[$from]}" >&2
    climbs=$((climbs + 1))
  fi
done < <(printf '%s\0' "${files[@]}" | xargs -0 grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)

if ((climbs == 0)); then
  echo "check-floors: ${#files[@]} files, $checked includes, none climbs"
  exit 0
fi
echo "check-floors: $climbs includes climb to a higher floor; the floors are listed in DESIGN.md" >&2
exit 1
