#!/usr/bin/env python3
"""Runs clang-tidy with the checks of .clang-tidy over every C++ source the build compiles.
Each unit is then read by clang-query for string joins kept unconverted (STRING_JOIN_QUERY).

  scripts/check-tidy.py                    the gated sources of ./build (GATED but NOT_GATED); fails on any finding
  scripts/check-tidy.py FILE...            only these sources
  scripts/check-tidy.py --fix [FILE...]    applies the checks' fixes where they have one
  --build DIR                              another build directory (default: ./build)
  --jobs N                                 parallel clang-tidy processes (default: PYLO_TIDY_JOBS,
                                           PYLO_TEST_JOBS, or the processors this may use)

The build must have run once: the sources include what moc and the QML compiler generate.

The fuzz targets (fuzz/) are not in the gate: only a clang build of their own compiles them
(PYLO_BUILD_FUZZERS, fuzz/run.sh), whose database the normal build has not. They are checked by
hand after a change: fuzz/run.sh configures build-fuzz, then
scripts/check-tidy.py --build build-fuzz fuzz/fuzz_*.cpp

Much of each file's time is Qt's headers, parsed and walked by every check again for each file (a
suite's <QtTest> alone costs a check run of about 20 s). The sources are therefore read in
batches, as the unity build compiles the libraries: a file of the gate's own (build/tidy/batches)
includes up to BATCH_SIZE sources of one target, so the headers are read once per batch. A suite
is read inside a namespace of its own, with its main() renamed and what it includes read first,
outside, since suites name their fixtures and file-local helpers alike. Where a batch's sources
still do not compile together, the sources that clash are spread over new batches, which are only
compiled until they do, and a source an error names alone is checked on its own: a finding never
depends on the batches.
build/tidy/compile_commands.json holds each source's command as clang reads it (for clangd, or
clang-tidy -p build/tidy FILE).
"""

import argparse
import concurrent.futures
import json
import os
import re
import resource
import shlex
import shutil
import subprocess
import sys
import time

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
# GCC's own switches that clang's driver does not know or that change nothing for the checks;
# clang has coroutines with C++20 itself. GCC's precompiled header goes too (clang cannot read it;
# every source includes what it uses). Compiler warnings are the compilers' business.
GCC_ONLY = {"-fcoroutines", "-Wshadow=local", "-Wno-subobject-linkage", "-Winvalid-pch", "-Werror"}
BATCH_SIZE = 24
# What the gate holds: the libraries', the program's, the tools' (the stand-in and its suite), the
# benchmarks' and every suite's own sources.
GATED = tuple(os.path.join(ROOT, d) + os.sep for d in
              ("pylo_core/src", "pylo_desktop/src", "pylo_hub/src", "pylo_core/tests", "pylo_desktop/tests", "pylo_hub/tests",
               "tools", "benchmarks"))
NOT_GATED = set()
DIAGNOSTIC = re.compile(r"^(/[^:]+):(\d+):(\d+): (warning|error): (.*)$")


def clang_arguments(arguments):
    out, i = [], 0
    while i < len(arguments):
        arg = arguments[i]
        if arg == "-include" and i + 1 < len(arguments) and "cmake_pch" in arguments[i + 1]:
            i += 2
            continue
        if arg == "-o" and i + 1 < len(arguments):
            i += 2
            continue
        if arg not in GCC_ONLY and arg != "-c":
            out.append(arg)
        i += 1
    return out


def read_sources(build):
    """(source, directory, arguments without the source) for every source of the tree."""
    sources = []
    for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
        directory = entry["directory"]
        path = os.path.realpath(os.path.join(directory, entry["file"]))
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        arguments = [a for a in clang_arguments(arguments) if os.path.realpath(os.path.join(directory, a)) != path]
        if path.startswith(build + os.sep):
            # A unity batch of a library stands for the sources it includes; the rest of the build
            # directory is moc's, rcc's and the QML compiler's output.
            if os.sep + "Unity" + os.sep not in path:
                continue
            for line in open(path):
                if line.startswith('#include "'):
                    sources.append((os.path.realpath(line.split('"')[1]), directory, arguments))
        elif path.startswith(ROOT + os.sep):
            sources.append((path, directory, arguments))
    return sources


class Unit:
    """One clang-tidy run: a source, or a batch file that includes several of one target."""

    def __init__(self, directory, arguments, members, path=None):
        self.directory, self.arguments, self.members = directory, arguments, members
        self.path = path or members[0]


def make_units(sources, build, work):
    """Groups the sources by target (the same compile flags) into batches of BATCH_SIZE; returns
    the compile database entries of the single sources and the units to check."""
    groups = {}
    for source, directory, arguments in sources:
        # The suites of one folder differ only in their own moc folder: the union of the include
        # paths serves them all.
        flags = tuple(a for a in arguments if not a.startswith("-I"))
        groups.setdefault((directory, flags), []).append((source, arguments))
    entries, units = [], []
    os.makedirs(os.path.join(work, "batches"), exist_ok=True)
    for group, ((directory, flags), members) in enumerate(sorted(groups.items())):
        members.sort()
        for source, arguments in members:
            entries.append({"directory": directory, "file": source, "arguments": arguments + [source]})
        if len(members) == 1:
            units.append(Unit(directory, members[0][1], [members[0][0]]))
            continue
        includes = []
        for _, arguments in members:
            includes += [a for a in arguments if a.startswith("-I") and a not in includes]
        arguments = list(flags[:1]) + includes + list(flags[1:])
        for start in range(0, len(members), BATCH_SIZE):
            chunk = [source for source, _ in members[start : start + BATCH_SIZE]]
            name = "%s_%d_%d" % (os.path.relpath(directory, build).replace(os.sep, "_").strip("."), group, start // BATCH_SIZE)
            units.append(batch_unit(work, name, directory, arguments, chunk))
    # The longest runs first: the last to start then are short ones, and no job waits alone.
    units.sort(key=lambda unit: -len(unit.members))
    return entries, units


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def is_suite(source):
    """Whether the source is a suite of its own: a test class and the main() Qt Test writes for it."""
    return "/tests/" in source and re.search(r"^(QTEST_\w*MAIN|PYLO_\w*TEST_MAIN)\(", open(source).read(), re.M) is not None


def batch_unit(work, name, directory, arguments, members):
    """A batch of the members. A suite's own names (its fixture, its file-local helpers, its using
    directives) are put in a namespace of its own, since two suites may well name theirs alike;
    what it includes is read first, outside, so that only the suite's own code lands in there."""
    path = os.path.join(work, "batches", name + ".cpp")
    text = "// Written by scripts/check-tidy.py: the sources below, read as one file.\n"
    wrapped = [source for source in members if is_suite(source)]
    prelude = []
    for source in wrapped:
        for line in open(source):
            match = INCLUDE.match(line)
            # moc's output for the suite's own classes belongs with them.
            if not match or match.group(2).endswith(".moc"):
                continue
            header = match.group(2)
            if match.group(1) == '"':
                beside = os.path.join(os.path.dirname(source), header)
                line = '#include "%s"\n' % (beside if os.path.exists(beside) else header)
            else:
                line = "#include <%s>\n" % header
            if line not in prelude:
                prelude.append(line)
    text += "".join(prelude)
    for n, source in enumerate(members):
        if source in wrapped:
            # A metatype is declared at global scope only; Qt 6 knows every type's without it.
            text += ('#define main pylo_tidy_main_%d\n#pragma push_macro("Q_DECLARE_METATYPE")\n#undef Q_DECLARE_METATYPE\n'
                     '#define Q_DECLARE_METATYPE(TYPE)\nnamespace pylo_tidy_%d {\n#include "%s"\n}\n'
                     '#pragma pop_macro("Q_DECLARE_METATYPE")\n#undef main\n') % (n, n, source)
        else:
            text += '#define main pylo_tidy_main_%d\n#include "%s"\n#undef main\n' % (n, source)
    if not os.path.exists(path) or open(path).read() != text:
        with open(path, "w") as out:
            out.write(text)
    return Unit(directory, arguments, members, path)


def split_broken(work, unit, diagnostics, singles):
    """The units to check instead of a batch whose sources do not compile together. Two sources
    that clash (an error in one whose note points into the other: a file-local helper of one name
    in both) go to different batches; a source an error names alone is checked on its own; the
    rest stay together. Where the errors name none of the batch's sources, each is checked alone."""
    clashes, alone = {member: set() for member in unit.members}, set()
    for first, rest in diagnostics.items():
        if not first.endswith("[clang-diagnostic-error]"):
            continue
        named = []
        for line in [first] + rest:
            match = DIAGNOSTIC.match(line) or re.match(r"^(/[^:]+):\d+:\d+: note: ", line)
            if match and match.group(1) in clashes and match.group(1) not in named:
                named.append(match.group(1))
        for member in named:
            clashes[member].update(other for other in named if other != member)
        if len(named) == 1:
            alone.add(named[0])
    if not alone and not any(clashes.values()):
        alone = set(unit.members)
    groups = []
    for member in unit.members:
        if member in alone:
            continue
        group = next((g for g in groups if not clashes[member] & set(g)), None)
        if group is None:
            groups.append([member])
        else:
            group.append(member)
    units = [singles[m] for m in sorted(alone)]
    stem = os.path.splitext(os.path.basename(unit.path))[0]
    for n, group in enumerate(groups):
        if len(group) > 1:
            units.append(batch_unit(work, "%s_r%d" % (stem, n), unit.directory, unit.arguments, group))
        else:
            units.append(singles[group[0]])
    return units


# String joins: the libraries build with QT_USE_QSTRINGBUILDER (cmake/PyloWarnings.cmake), where a
# join of strings is a QStringBuilder that refers to its parts until it becomes a QString. Kept
# unconverted (an auto variable or reference, a lambda or auto function that returns it, a value
# whose template argument it is), it outlives the temporaries it refers to. clang-tidy 14 takes no
# matchers of our own, so clang-query reads each unit after clang-tidy with this one.
STRING_JOIN_QUERY = [
    "set output diag",
    'let joined qualType(hasCanonicalType(hasDeclaration(classTemplateSpecializationDecl(anyOf('
    'hasName("::QStringBuilder"), hasAnyTemplateArgument(refersToType(hasCanonicalType(hasDeclaration('
    'classTemplateSpecializationDecl(hasName("::QStringBuilder")))))))))))',
    "let joinedOrRef anyOf(joined, references(joined))",
    "match decl(unless(isExpansionInSystemHeader()), anyOf(varDecl(hasType(joinedOrRef)), "
    "fieldDecl(hasType(joinedOrRef)), functionDecl(returns(joinedOrRef))))",
]
STRING_JOIN_MATCH = re.compile(r'^(/[^:]+):(\d+):(\d+): note: "root" binds here$')
STRING_JOIN_FINDING = ("%s:%s:%s: warning: a string join kept as a QStringBuilder, which refers to its parts: "
                       "declare it QString (or give the lambda -> QString) [pylo-string-join]")


def string_joins(query, unit):
    """The string-join findings of a unit, as clang-tidy's lines."""
    command = [query]
    for line in STRING_JOIN_QUERY:
        command += ["-c", line]
    command += [unit.path, "--"] + unit.arguments[1:] + ["-Wno-everything"]
    done = subprocess.run(command, cwd=unit.directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    found = []
    for line in done.stdout.splitlines():
        match = STRING_JOIN_MATCH.match(line)
        if match and match.group(1).startswith(ROOT + os.sep):
            found.append(STRING_JOIN_FINDING % match.groups())
    if done.returncode != 0 and not found:
        found.append("%s:1:1: error: clang-query ended with status %d [pylo-string-join]\n%s" % (
            unit.path, done.returncode, done.stdout))
    return found


# A check that only watches the preprocessor: with it alone, a run only compiles its unit.
COMPILE_ONLY = "-*,readability-duplicate-include"


def run_tidy(tidy, query, unit, fix_dir, compile_only=False):
    command = [tidy, "--config-file=" + os.path.join(ROOT, ".clang-tidy"), "--quiet"]
    if compile_only:
        command.append("--checks=" + COMPILE_ONLY)
        query = None
    elif fix_dir:
        command.append("--export-fixes=" + os.path.join(fix_dir, os.path.basename(unit.path) + ".yaml"))
    # The command after -- is the unit's own: the batches have none in the build's database.
    command += [unit.path, "--"] + unit.arguments[1:] + ["-Wno-everything", "-ferror-limit=0"]
    done = subprocess.run(command, cwd=unit.directory, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    output = done.stdout
    # A batch that does not compile together is split and read again: its joins are read then.
    # Without QT_USE_QSTRINGBUILDER (the suites and the benchmarks), a join with + is a QString:
    # only an explicit % makes a builder there, which none of them writes. Their units skip it.
    if query and "-DQT_USE_QSTRINGBUILDER" in unit.arguments and "[clang-diagnostic-error]" not in output:
        output = "\n".join([output.rstrip("\n")] + string_joins(query, unit))
    return done.returncode, output


def findings_of(output):
    """Each diagnostic with the lines that show it, keyed by its first line."""
    found, current = {}, None
    for line in output.splitlines():
        match = DIAGNOSTIC.match(line)
        if match:
            current = line
            found.setdefault(current, [])
        elif current is not None and not re.match(r"^\d+ warnings? (and \d+ errors? )?generated", line):
            found[current].append(line)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--jobs", type=int)
    parser.add_argument("--fix", action="store_true")
    parser.add_argument("files", nargs="*")
    options = parser.parse_args()
    build = os.path.realpath(options.build)
    jobs = options.jobs or int(os.environ.get("PYLO_TIDY_JOBS") or os.environ.get("PYLO_TEST_JOBS") or len(os.sched_getaffinity(0)))
    tidy = os.environ.get("PYLO_CLANG_TIDY", "/usr/bin/clang-tidy")
    if not os.access(tidy, os.X_OK):
        sys.exit("check-tidy: %s is not installed (scripts/deps.sh installs it)" % tidy)
    query = os.environ.get("PYLO_CLANG_QUERY", "/usr/bin/clang-query")
    if not os.access(query, os.X_OK):
        sys.exit("check-tidy: %s is not installed (scripts/deps.sh installs it)" % query)
    # The fixes are clang-tidy's; a string join is declared QString by hand.
    if options.fix:
        query = None
    if not os.path.exists(os.path.join(build, "compile_commands.json")):
        sys.exit("check-tidy: no %s/compile_commands.json: configure and build first" % build)

    work = os.path.join(build, "tidy")
    os.makedirs(work, exist_ok=True)
    sources = read_sources(build)
    if options.files:
        wanted = {os.path.realpath(f) for f in options.files}
        sources = [s for s in sources if s[0] in wanted]
        missing = wanted - {s[0] for s in sources}
        if missing:
            sys.exit("check-tidy: no compile command builds %s" % ", ".join(sorted(missing)))
    else:
        # What the build directory holds (moc's, rcc's and the QML compiler's output, which a
        # library's unity batch includes) is generated, not ours.
        sources = [s for s in sources
                   if s[0].startswith(GATED) and s[0] not in NOT_GATED and not s[0].startswith(build + os.sep)]
    entries, units = make_units(sources, build, work)
    # The single sources' commands as clang reads them: clang-tidy -p build/tidy FILE, clangd.
    with open(os.path.join(work, "compile_commands.json"), "w") as out:
        json.dump(entries, out, indent=1)
    singles = {e["file"]: Unit(e["directory"], e["arguments"][:-1], [e["file"]]) for e in entries}
    fix_dir = None
    if options.fix:
        fix_dir = os.path.join(work, "fixes")
        shutil.rmtree(fix_dir, ignore_errors=True)
        os.makedirs(fix_dir)

    start = time.monotonic()
    found, failures, runs = {}, [], len(units)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        # A batch whose sources do not compile together is split; its parts are only compiled
        # (about a tenth of a checked run) until they do, and then checked once each.
        pending = {pool.submit(run_tidy, tidy, query, unit, fix_dir): (unit, False) for unit in units}

        def check(unit, compile_only):
            nonlocal runs
            pending[pool.submit(run_tidy, tidy, query, unit, fix_dir, compile_only)] = (unit, compile_only)
            runs += 1

        while pending:
            finished, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in finished:
                unit, compiled_only = pending.pop(future)
                status, output = future.result()
                diagnostics = findings_of(output)
                broken = any(line.endswith("[clang-diagnostic-error]") for line in diagnostics)
                if broken and len(unit.members) > 1:
                    if fix_dir and not compiled_only:
                        os.remove(os.path.join(fix_dir, os.path.basename(unit.path) + ".yaml"))
                    for again in split_broken(work, unit, diagnostics, singles):
                        check(again, len(again.members) > 1)
                    continue
                if compiled_only:
                    check(unit, False)
                    continue
                if status != 0 and not diagnostics:
                    failures.append("%s: clang-tidy ended with status %d\n%s" % (unit.path, status, output))
                for first, rest in diagnostics.items():
                    # The batch files only include sources: what they report is in the sources.
                    # A header's finding comes from every unit that includes it: it is shown once.
                    if not first.startswith(os.path.join(work, "batches")) and first not in found:
                        found[first] = rest
                        print("\n".join([first] + rest), flush=True)
    elapsed = time.monotonic() - start
    if fix_dir:
        subprocess.run(["clang-apply-replacements", "--format", "--style=file", fix_dir], check=False)

    errors = sum(1 for first in found if ": error: " in first)
    for failure in failures:
        print(failure)
    # The processor time says what the wall time would be on an idle machine: about it / jobs.
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    summary = "check-tidy: %d sources in %d runs, %.0f s with %d jobs (%.0f s of processor time)" % (
        len(sources), runs, elapsed, jobs, used.ru_utime + used.ru_stime)
    if found or failures:
        print("%s: %d findings (%d errors), %d failed runs" % (summary, len(found), errors, len(failures)))
        for first in sorted(found):
            print("  " + first.replace(ROOT + os.sep, ""))
        return 1
    print(summary + ": no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
