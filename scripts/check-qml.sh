#!/usr/bin/env bash
# Lints every view of every QML module of the tree with qmllint (the test tree_qmllint).
#   scripts/check-qml.sh                       after a build: the modules of $PYLO_BUILD_DIR (default ./build)
#   scripts/check-qml.sh [--qmllint PATH] ARGS...   the modules whose arguments files are given
# Each module's arguments file (qmllint/<target>.args in the build directory, written by
# pylo_qml_lint in cmake/PyloQmlLint.cmake) holds what Qt's own lint target passes: the folder it
# runs in, the import paths, the module's generated resource files and its QML files.
# A line the tool reads wrongly is justified where it is: `// qmllint disable <category>` at the
# end of that line, with the reason in a comment above it (qmllint takes every word after
# "disable" for a category name).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# The categories and what they fail on. Each is stated on the command line, which comes before
# qmllint's defaults and any .qmllint.ini on the way. (Qt 6.4's --ignore-settings would drop the
# import paths given with -I too.)
levels=(
  # An import that does not resolve, or a module whose type information is missing: the view
  # does not load, or loads without the types it names.
  --import warning
  # A type that does not resolve, and a binding of the wrong type.
  --type warning
  # A name read without its id: an id of another file, a property of an outer object, a
  # delegate's model data read from its context instead of a required property.
  --unqualified warning
  # A property, grouped property or attached object that does not exist on its type.
  --property warning
  # A required property that is never set.
  --required warning
  # A signal handler whose parameters do not match the signal's.
  --signal warning
  # An alias that does not resolve.
  --alias warning
  # A deprecated property or type.
  --deprecated warning
  # An import nothing of the file uses.
  --unused-imports warning
  # Inheritance cycles, `with` statements (they hide what a name resolves to), and a string
  # that goes on over lines (a stray quote shows as one).
  --inheritance-cycle warning
  --with warning
  --multiline-strings warning
  # Shown, not failed: an id inside a control's contentItem or background has Qt assign that
  # object at once instead of deferring it, so the style's own object for that place is made and
  # dropped. That is start-up time (which the measurements watch), nothing drawn wrong, and the
  # dialogs and sheets here name the fields and columns of their content to reach them.
  --deferred-property-id info
  # What a qmllint plugin finds (this Qt installs none).
  --plugin warning
  # Left off: whether qmlcachegen can compile each binding to C++. That is speed, not a fault
  # (what it cannot compile runs in the engine's interpreter as before).
  --compiler disable
  # Left off: the rules for writing a Qt Quick Controls style itself (no anchors, no signal
  # handlers or functions in a control's own file); the views use the controls, they are no
  # style, and every view would fail it.
  --controls-sanity disable
  # An attached object of a parent's component made again instead of reused.
  --multiple-attached-objects warning
)

qmllint=/usr/lib/qt6/bin/qmllint
if [ "${1:-}" = --qmllint ]; then
  qmllint=$2
  shift 2
fi
if [ $# -eq 0 ]; then
  build=${PYLO_BUILD_DIR:-$root/build}
  shopt -s nullglob
  set -- "$build"/qmllint/*.args
  shopt -u nullglob
  if [ $# -eq 0 ]; then
    echo "check-qml: no QML module is configured in $build (scripts/build.sh configures and builds the tree)" >&2
    exit 1
  fi
fi
[ -x "$qmllint" ] || { echo "check-qml: $qmllint is not installed (scripts/deps.sh installs Qt's tools)" >&2; exit 1; }

# The QML folder of the Qt that qmllint belongs to.
qt_qml=$("${qmllint%/*}/qtpaths" --query QT_INSTALL_QML)
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
total=0
for args_file in "$@"; do
  mapfile -t lines <"$args_file"
  dir=${lines[0]}
  args=()
  files=()
  for ((i = 1; i < ${#lines[@]}; i++)); do
    case "${lines[$i]}" in
      -I | --resource) args+=("${lines[$i]}" "${lines[$((i + 1))]}"); i=$((i + 1)) ;;
      "") ;;
      *) files+=("${lines[$i]}") ;;
    esac
  done
  # The module's type information comes out of the build (qmltyperegistrar): without it every
  # C++ type of the module reads as unknown, which says nothing about the views.
  for ((i = 0; i < ${#args[@]}; i += 2)); do
    [ "${args[$i]}" = --resource ] || continue
    qmldir=$(sed -n 's|.*<file alias="qmldir">\(.*\)</file>.*|\1|p' "${args[$((i + 1))]}")
    [ -n "$qmldir" ] || continue
    while read -r typeinfo; do
      if [ ! -f "${qmldir%/*}/$typeinfo" ]; then
        echo "check-qml: ${qmldir%/*}/$typeinfo is not built yet (scripts/build.sh builds it)" >&2
        exit 1
      fi
    done < <(sed -n 's/^typeinfo //p' "$qmldir")
  done
  total=$((total + ${#files[@]}))
  # Emptied first: a qmllint that stops without its report fails below, on no report to read.
  : >"$report"
  (cd "$dir" && "$qmllint" --bare "${levels[@]}" "${args[@]}" --json "$report" "${files[@]}") || true
  # Every file's findings as file:line:column, and the status from them: qmllint's own status
  # would count the one finding below that no line can be marked for.
  python3 - "$report" "$qt_qml" <<'REPORT' || status=1
import json, os, sys
report, qt_qml = sys.argv[1], sys.argv[2]
# Debian's Qt5Compat names a type file for its private module that the package does not ship; the
# module's public types (which the views use) are found all the same. The finding has no file
# line to mark, so it is known here, and only while that file is really missing.
known = set()
missing = os.path.join(qt_qml, "Qt5Compat/GraphicalEffects/private/plugins.qmltypes")
if not os.path.exists(missing):
    known.add("QML types file does not exist: " + missing)
failed = False
for entry in json.load(open(report))["files"]:
    for finding in entry["warnings"]:
        if finding["message"] in known:
            continue
        where = entry["filename"]
        if "line" in finding:
            where += ":%d:%d" % (finding["line"], finding.get("column", 0))
        print("%s: %s: %s" % (where, finding["type"], finding["message"]))
        if finding["type"] != "info":
            failed = True
sys.exit(1 if failed else 0)
REPORT

  # A Text that does not say its format guesses it from what it shows, and a text that looks like
  # markup is then drawn as styled text, whose <img> loads the picture it names: a file of this
  # computer or an address the engine fetches. Texts from a server must never decide that, so
  # every Text says its format (PlainText unless the view made the markup itself).
  (cd "$dir" && python3 - "${files[@]}" <<'TEXTS') || status=1
import re, sys
failed = False
for name in sys.argv[1:]:
    lines = open(name, encoding="utf-8").read().split("\n")
    for i, line in enumerate(lines):
        opened = re.match(r"^(\s*)Text \{", line)
        if not opened:
            continue
        if line.rstrip().endswith("}") and line.count("{") == line.count("}"):
            block = line
        else:
            end = next((j for j in range(i + 1, len(lines)) if re.match(r"^\s{%d}\}" % len(opened.group(1)), lines[j])), len(lines) - 1)
            block = "\n".join(lines[i:end + 1])
        if "textFormat" not in block:
            print("%s:%d: a Text without textFormat guesses its format from its text" % (name, i + 1))
            failed = True
sys.exit(1 if failed else 0)
TEXTS
done

if [ $status -ne 0 ]; then
  echo "check-qml: qmllint warns about the views above (fix the cause, or justify the line: see this script's head)" >&2
  exit 1
fi
echo "check-qml: $total QML files, no warnings"
