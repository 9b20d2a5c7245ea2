#!/usr/bin/python3
"""Opens one news article in the real program against the stand-in and reports what it cost the
window: the longest time the UI thread did not answer and the peak resident memory.

"student" signs in once (the walker's steps); the program then starts at the article's route
(PYLO_OPEN_ROUTE) while a probe asks the window for its place on screen every 50 ms over the
accessibility bus. The bridge answers on the UI thread, so the longest wait for an answer is the
longest stall (a probe left unanswered for the bus timeout, 5 s, counts as 5 s). After --seconds
the program's peak resident memory (VmHWM) is read.

    benchmarks/measure_article_open.py [--route /news/h9] [--set hostile] [--seconds 20]
                                       [--content FILE | --unclosed BYTES] [--shot PNG]
                                       [--program PATH] [build-dir]   (default build-dir: build)
--content serves the article of the route (/news/<id>) with the HTML of FILE as its body, and
--unclosed with that many bytes of unclosed <style> and <span data-n="star"> tags; both are the
sample article n1 otherwise. --shot keeps a picture of the screen at the end.
"""
import argparse
import json
import os
import subprocess
import sys
import time

import program_session
from program_session import walker

PROBE_S = 0.05


def peak_memory_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def article_body(args):
    if args.content:
        with open(args.content, encoding="utf-8") as f:
            return f.read()
    if args.unclosed:
        unit = '<style>p{color:red}<span data-n="star">x '
        return "<p>Статья из незакрытых тегов.</p>" + unit * (args.unclosed // len(unit))
    return None


def serve_article(session, args):
    body = article_body(args)
    if body is None:
        return
    with open(os.path.join(program_session.ROOT, "tools", "standin_server", "fixtures", "news", "n1.json"),
              encoding="utf-8") as f:
        record = json.load(f)
    record["id"] = args.route.rsplit("/", 1)[-1]
    record["content"] = body
    session.control("POST", "script", {"method": "GET", "path": f"/api/collections/site_news/records/{record['id']}",
                                       "body": record, "times": -1})


def measure(args):
    options = sum((["--set", name] for name in args.set), [])
    with program_session.ProgramSession(args, options) as session:
        program = session.program
        session.sign_in()
        program.stop()
        serve_article(session, args)
        opened = time.monotonic()
        program.start(args.route)
        started = time.monotonic() - opened
        frame = program.frame()
        longest, probes, deadline = 0.0, 0, time.monotonic() + args.seconds
        while time.monotonic() < deadline and program.process.poll() is None:
            asked = time.monotonic()
            try:
                walker.Atspi.Component.get_extents(frame, walker.Atspi.CoordType.SCREEN)
            except Exception:
                pass
            longest = max(longest, time.monotonic() - asked)
            probes += 1
            time.sleep(PROBE_S)
        alive = program.process.poll() is None
        if args.shot:
            subprocess.call(["import", "-window", "root", args.shot], stderr=subprocess.DEVNULL)
        peak = peak_memory_mib(program.process.pid) if alive else float("nan")
        texts = [n.readable() for n in walker.walk(program.application) if n.showing] if alive else []
        shown = next((t for t in texts if len(t) > 40), "")
        print(f"{args.label}: {args.route}{' (' + ', '.join(args.set) + ')' if args.set else ''}: "
              f"on the bus after {started:.1f} s; longest UI stall {longest * 1000:.0f} ms over {probes} probes in "
              f"{args.seconds} s; peak memory {peak:.0f} MiB; {'still running' if alive else 'ENDED'}", flush=True)
        print(f"{args.label}: a text it shows: {shown[:100]!r}", flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--route", default="/news/h9")
    parser.add_argument("--set", action="append", default=[])
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--content")
    parser.add_argument("--unclosed", type=int, default=0)
    parser.add_argument("--shot")
    program_session.add_arguments(parser)
    args = program_session.resolve(parser.parse_args())
    if args.in_session:
        return measure(args)
    argv = ["--route", args.route, "--seconds", str(args.seconds), "--program", args.program, args.build]
    argv += sum((["--set", name] for name in args.set), [])
    if args.content:
        argv += ["--content", os.path.abspath(args.content)]
    if args.unclosed:
        argv += ["--unclosed", str(args.unclosed)]
    if args.shot:
        argv += ["--shot", os.path.abspath(args.shot)]
    return program_session.run_in_own_session(__file__, argv, args)


if __name__ == "__main__":
    sys.exit(main())
