#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says.
#   scripts/check-format.sh         lists the files that differ, with the first differences; fails if any
#   scripts/check-format.sh --fix   rewrites them in place
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed (scripts/deps.sh installs it)" >&2; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find pylo_core pylo_desktop pylo_hub tools benchmarks fuzz -name '*.cpp' -o -name '*.h' | sort)
fi

if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 32 clang-format -i
  exit 0
fi

# One clang-format for many files: most of a run's time is the program's own start. It names each
# file that differs in a line of its own; any other output is a fault of the check itself.
set +e
report=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 64 clang-format --dry-run --Werror 2>&1 >/dev/null)
status=$?
set -e
mapfile -t bad < <(sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if [ $status -ne 0 ] && [ ${#bad[@]} -eq 0 ]; then
  echo "check-format: clang-format failed (exit $status):" >&2
  head -n 12 <<<"$report" >&2
  exit 1
fi
if [ ${#bad[@]} -eq 0 ]; then
  echo "check-format: ${#files[@]} files, all formatted"
  exit 0
fi
echo "check-format: ${#bad[@]} of ${#files[@]} files are not formatted as .clang-format says:" >&2
for f in "${bad[@]}"; do
  echo "--- $f" >&2
  clang-format "$f" | diff -u "$f" - | sed -n '3,14p' >&2 || true
done
echo "check-format: scripts/check-format.sh --fix formats them" >&2
exit 1
