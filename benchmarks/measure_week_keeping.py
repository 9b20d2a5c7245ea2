#!/usr/bin/python3
"""Shows, in the real program against the stand-in, that a stored week survives an answer that
is no week, and how many times stepping through the weeks downloads the teacher list.

"student" signs in as a screen-reader user would (by names and actions, the walker's own
steps), chooses the work mode "Студент" and sees the current and the next week, which the
program stores. Then:
  1. ten steps of the week ("Следующая неделя", one every 1.5 s): the stand-in counts the downloads
     of the teacher list (/api/teachers) and of weeks they caused;
  2. the stand-in answers every week with "schedule": {} from then on, and the program starts
     again: what the current and the next week show;
  3. the stand-in is stopped and the program starts once more, offline: what the current and
     the next week show now (the stored weeks, or "Данные отсутствуют в кэше").
A week is reported by the lessons its list shows (their count and the first one's name).

    benchmarks/measure_week_keeping.py [--program PATH] [build-dir]   (default build-dir: build)
"""
import argparse
import re
import sys
import time

import program_session
from program_session import walker

STEPS = 10
STEP_S = 1.5
LESSON = re.compile(r"\d\d:\d\d")
NO_CACHE = "Данные отсутствуют в кэше"
NO_LESSONS = "На этой неделе пар нет"
SYNC_FAILED = "Не удалось обновить расписание"
NEXT, PREVIOUS = "Следующая неделя", "Предыдущая неделя"


def week_shown(program):
    """The lessons the week's list shows now, or the text that says there are none; and whether
    the failed sync is told."""
    nodes = program.settled()
    lessons = [n.name for n in nodes if n.showing and n.role == "list item" and LESSON.search(n.name)]
    told = any(n.showing and SYNC_FAILED in n.readable() for n in nodes)
    if lessons:
        return f"{len(lessons)} lessons (the first: {lessons[0][:60]!r})" + (f', "{SYNC_FAILED}"' if told else "")
    for text in (NO_CACHE, NO_LESSONS):
        if any(n.showing and text in n.readable() for n in nodes):
            return f'"{text}"'
    return "nothing readable"


def wait_for_week(program, timeout=30):
    walker.wait_for(program, lambda n: (n.role == "list item" and LESSON.search(n.name))
                    or NO_CACHE in n.readable() or n.name == NO_LESSONS, timeout)
    time.sleep(3)


def step(program, button):
    """A press on the week navigator's "Следующая неделя" or "Предыдущая неделя"."""
    node = walker.wait_for(program, lambda n: n.role == "push button" and n.name == button, 10)
    if node is None:
        raise RuntimeError(f"the button '{button}' is not in the tree")
    walker.press(node)
    time.sleep(STEP_S)


def measure(args):
    with program_session.ProgramSession(args) as session:
        program = session.program
        session.sign_in()
        if not walker.choose_student_mode(program, session.failures, "weeks"):
            raise RuntimeError(f"the work mode could not be chosen: {session.failures.items}")
        figures = {"online, the current week": week_shown(program)}
        step(program, NEXT)
        figures["online, the next week"] = week_shown(program)
        step(program, PREVIOUS)

        # The ten steps, counted by a stand-in that forgot what it was asked before.
        session.control("POST", "reset", {})
        for _ in range(STEPS):
            step(program, NEXT)
        time.sleep(3)
        received = [r for r in session.control("GET", "received") if r["method"] == "GET"]
        teachers = sum(1 for r in received if r["path"] == "/api/teachers")
        weeks = sum(1 for r in received if r["path"] == "/api/schedule/week")
        figures[f"{STEPS} week steps online"] = f"{teachers} teacher-list download(s), {weeks} week request(s)"

        # Every week from now on is no week.
        session.control("POST", "script", {"method": "GET", "path": "/api/schedule/week",
                                           "body": {"schedule": {}}, "times": -1})
        program.start()
        wait_for_week(program)
        figures['answered "schedule": {}, the current week'] = week_shown(program)
        step(program, NEXT)
        figures['answered "schedule": {}, the next week'] = week_shown(program)
        program.stop()

        session.stop_standin()
        program.start()
        wait_for_week(program)
        figures["offline restart, the current week"] = week_shown(program)
        step(program, NEXT)
        figures["offline restart, the next week"] = week_shown(program)
        for what, figure in figures.items():
            print(f"{args.label}: {what}: {figure}", flush=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    program_session.add_arguments(parser)
    args = program_session.resolve(parser.parse_args())
    if args.in_session:
        return measure(args)
    return program_session.run_in_own_session(__file__, ["--program", args.program, args.build], args)


if __name__ == "__main__":
    sys.exit(main())
