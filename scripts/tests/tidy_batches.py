#!/usr/bin/env python3
"""The tidy gate's batches over two suites that name their fixture, a file-local helper and a
metatype alike (fixtures/suite_a.cpp, fixtures/suite_b.cpp), read with the flags the build gives
the hub suites: the two compile as one batch, in one run, and each suite's finding is reported.
A batch the gate had to split would read each suite's Qt headers again, and one that hid a
suite's findings would let them through.

  scripts/tests/tidy_batches.py BUILD_DIR
"""

import importlib.util
import os
import shutil
import sys

HERE = os.path.dirname(os.path.realpath(__file__))
FIXTURES = {"suite_a.cpp": "'count'", "suite_b.cpp": "'label'"}


def load_gate():
    spec = importlib.util.spec_from_file_location("check_tidy", os.path.join(HERE, "..", "check-tidy.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    gate = load_gate()
    build = os.path.realpath(sys.argv[1])
    hub_tests = os.path.join(gate.ROOT, "pylo_hub", "tests") + os.sep
    found = next((s for s in gate.read_sources(build) if s[0].startswith(hub_tests) and gate.is_suite(s[0])), None)
    if found is None:
        sys.exit("tidy_batches: no hub suite in %s/compile_commands.json" % build)
    _, directory, arguments = found
    work = os.path.join(build, "tidy", "tidy_batches")
    os.makedirs(os.path.join(work, "batches"), exist_ok=True)
    # Copied to where the gate's suites are, so that .clang-tidy's header filter reports them.
    suites_dir = os.path.join(work, "pylo_hub", "tests")
    os.makedirs(suites_dir, exist_ok=True)
    findings = {}
    for name, member in FIXTURES.items():
        findings[os.path.join(suites_dir, name)] = member
        shutil.copyfile(os.path.join(HERE, "fixtures", name), os.path.join(suites_dir, name))
    suites = sorted(findings)
    unit = gate.batch_unit(work, "two_suites", directory, arguments, suites)
    _, output = gate.run_tidy(os.environ.get("PYLO_CLANG_TIDY", "/usr/bin/clang-tidy"), None, unit, None)
    # What the batch file itself is said to hold (it includes .cpp files) the gate leaves out too.
    diagnostics = {first: rest for first, rest in gate.findings_of(output).items()
                   if not first.startswith(os.path.join(work, "batches"))}
    errors = [first for first in diagnostics if first.endswith("[clang-diagnostic-error]")]
    if errors:
        print(output)
        print("tidy_batches: the two suites do not compile as one batch")
        return 1
    failed = 0
    for suite, name in findings.items():
        mine = [first for first in diagnostics if first.startswith(suite + ":")]
        if len(mine) != 1 or name not in mine[0] or "[readability-identifier-naming]" not in mine[0]:
            print("tidy_batches: %s: expected its one finding on %s, got %s" % (os.path.basename(suite), name, mine))
            failed = 1
    others = [first for first in diagnostics if not any(first.startswith(s + ":") for s in suites)]
    if others:
        print("tidy_batches: findings outside the suites: %s" % others)
        failed = 1
    if not failed:
        print("tidy_batches: the two suites compile as one batch; each one's finding is reported")
    return failed


if __name__ == "__main__":
    sys.exit(main())
