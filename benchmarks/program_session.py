"""The program in a session of a measurement's own, driven as a screen-reader user drives it (the
walker's steps, pylo_hub/tests/a11y/walk_routes.py): an X display, a session bus, an unlocked
keyring, the accessibility bus and a stand-in with its control endpoint.

    with ProgramSession(args, standin_options) as session:   # inside the session bus
        session.program.start(); ...
`run_in_own_session(script, args)` starts a script again inside a display and a bus of its own."""
import argparse
import json
import os
import re
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "pylo_hub", "tests", "a11y"))
import walk_routes as walker  # noqa: E402


def add_arguments(parser):
    parser.add_argument("--program", help="another build's program, against this build's stand-in")
    parser.add_argument("--in-session", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build"))


def resolve(args):
    args.build = os.path.abspath(args.build)
    args.program = os.path.abspath(args.program or os.path.join(args.build, "pylo_hub", "pylo_hub"))
    args.standin = os.path.join(args.build, "tools", "standin_server", "standin_server")
    args.certs = os.path.join(args.build, "test-certs")
    args.label = os.path.basename(os.path.dirname(os.path.dirname(args.program)))
    return args


def run_in_own_session(script, argv, args):
    """Runs `script` with `argv` and --in-session on an X display and a session bus of its own."""
    if not os.path.exists(os.path.join(args.certs, "server.pem")):
        subprocess.check_call([os.path.join(ROOT, "tools", "standin_server", "make_test_certs.sh"), args.certs],
                              stdout=subprocess.DEVNULL)
    server, display = walker.start_display()
    try:
        command = ["dbus-run-session", "--", sys.executable, os.path.abspath(script), "--in-session"] + argv
        return subprocess.call(command, env=dict(os.environ, DISPLAY=display))
    finally:
        server.terminate()
        server.wait(10)


class ProgramSession:
    def __init__(self, args, standin_options=()):
        self.args, self.standin_options = args, list(standin_options)
        self.helpers, self.keyring_pid, self.program, self.standin = [], None, None, None
        self.failures = walker.Failures()

    def __enter__(self):
        walker.Atspi.set_timeout(5000, 30000)
        self.work = tempfile.mkdtemp(prefix="pylo-measure-")
        self.keyring_pid = walker.start_keyring(self.work)
        self.helpers.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher"], stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL))
        time.sleep(1.0)
        self.standin = subprocess.Popen(
            [self.args.standin, "--port", "0", "--cert", os.path.join(self.args.certs, "server.pem"),
             "--key", os.path.join(self.args.certs, "server.key"), "--control"] + self.standin_options,
            stdout=subprocess.PIPE, text=True)
        self.helpers.append(self.standin)
        self.base = re.search(r"listening on (\S+)", self.standin.stdout.readline()).group(1).rstrip("/")
        with open(os.path.join(self.args.certs, "server.sha256")) as f:
            pin = f.read().strip()
        self.program = walker.Program(self.args, os.path.join(self.work, "home"), self.base, pin)
        os.makedirs(self.program.home)
        return self

    def __exit__(self, *_):
        if self.program is not None:
            self.program.stop()
        for helper in reversed(self.helpers):
            if helper.poll() is None:
                helper.terminate()
                helper.wait(10)
        if self.keyring_pid:
            try:
                os.kill(self.keyring_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def sign_in(self, user="student"):
        """Signs in and declines the usage-data question, as the walker does."""
        self.program.start()
        if not walker.sign_in(self.program, self.failures, user):
            raise RuntimeError(f"the sign-in failed: {self.failures.items}")
        walker.answer_the_question(self.program, self.failures)

    def stop_standin(self):
        self.standin.send_signal(signal.SIGTERM)
        self.standin.wait(10)

    def control(self, method, what, body=None):
        """The stand-in's control endpoint (its own test CA, not checked here: loopback only)."""
        context = ssl.create_default_context()
        context.check_hostname = False
        context.verify_mode = ssl.CERT_NONE
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"{self.base}/__standin/{what}", data=data, method=method,
                                         headers={"content-type": "application/json"})
        with urllib.request.urlopen(request, context=context, timeout=10) as answer:
            return json.load(answer)
