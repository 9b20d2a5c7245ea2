#!/usr/bin/env python3
"""The tidy gate's string-join check over its fixture (fixtures/string_joins.cpp), read with the
flags the build gives the core library's sources: it reports each line the fixture marks "kept"
and no other. Fails too when those flags no longer turn the string builder on, since the check
then finds nothing to report.

  scripts/tests/string_joins.py BUILD_DIR
"""

import importlib.util
import json
import os
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "string_joins.cpp")


def load_gate():
    spec = importlib.util.spec_from_file_location("check_tidy", os.path.join(HERE, "..", "check-tidy.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def core_arguments(gate, build):
    core_src = os.path.join(gate.ROOT, "pylo_core", "src") + os.sep
    for source, directory, arguments in gate.read_sources(build):
        if source.startswith(core_src):
            return directory, arguments
    sys.exit("string_joins: no source of pylo_core in %s/compile_commands.json" % build)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    gate = load_gate()
    build = os.path.realpath(sys.argv[1])
    directory, arguments = core_arguments(gate, build)
    if "-DQT_USE_QSTRINGBUILDER" not in arguments:
        print("string_joins: the core library is built without QT_USE_QSTRINGBUILDER")
        return 1
    unit = gate.Unit(directory, arguments, [FIXTURE])
    found = gate.string_joins(os.environ.get("PYLO_CLANG_QUERY", "/usr/bin/clang-query"), unit)
    lines = open(FIXTURE).read().splitlines()
    expected = {n for n, line in enumerate(lines, 1) if line.rstrip().endswith("// kept")}
    reported = set()
    for finding in found:
        print(finding)
        parts = finding.split(":")
        if parts[0] == FIXTURE and ": error: " not in finding:
            reported.add(int(parts[1]))
        else:
            print("string_joins: a finding outside the fixture or a failed run")
            return 1
    missed, extra = sorted(expected - reported), sorted(reported - expected)
    if missed or extra:
        print("string_joins: not reported on lines %s; reported on unmarked lines %s" % (missed, extra))
        return 1
    print("string_joins: the %d kept joins of the fixture are reported, nothing else" % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main())
