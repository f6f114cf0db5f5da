"""Helpers for end-to-end tests: a unittest base class that runs the fake platform and the build's programs
inside the session (see tests/e2e/session and README.md)."""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)

from process_group import group_members, stop_group  # noqa: E402
from fake_platform import (DEFAULT_TIMEOUT, FakePlatform, PageError, PageGone, Response,  # noqa: E402,F401
                           html_page)

STOP_GRACE = 5.0


def build_dir():
    return os.environ.get("TORVI_BUILD_DIR") or os.path.join(os.path.dirname(os.path.dirname(HERE)), "build")


def program_path(var, *rel):
    """A program of the build: the env var CTest sets, else its place in the build folder."""
    return os.environ.get(var) or os.path.join(build_dir(), *rel)


def loopback_shell():
    return program_path("TORVI_LOOPBACK_SHELL", "src", "torvi-morvane-loopback")


def in_session():
    return bool(os.environ.get("TORVI_SESSION_DIR"))


def wait_for(what, check, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Polls check() until it returns something true, which is returned; fails at the deadline."""
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise TimeoutError(f"{what}: not within {timeout} s")
        time.sleep(interval)


def window_ids(name=None):
    """X window ids of visible top-level windows (optionally those whose title matches `name`)."""
    argv = ["xdotool", "search", "--onlyvisible", "--name", name or ""]
    out = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         timeout=DEFAULT_TIMEOUT).stdout
    return [int(x) for x in out.split()]


def is_maximized(window):
    """Whether the window manager has the X window maximized both ways."""
    state = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], stdout=subprocess.PIPE, text=True,
                           check=True, timeout=DEFAULT_TIMEOUT).stdout
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


class Program:
    """A started program: its output is collected line by line from background threads."""

    def __init__(self, argv, env, cwd=None, stdin=None):
        self.argv = list(argv)
        self.cond = threading.Condition()
        self.lines = {"stdout": [], "stderr": []}
        self.proc = subprocess.Popen(self.argv, env=env, cwd=cwd, stdin=subprocess.PIPE if stdin else
                                     subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     start_new_session=True)
        if stdin:
            self.proc.stdin.write(stdin if isinstance(stdin, bytes) else stdin.encode())
            self.proc.stdin.close()
        self.readers = [threading.Thread(target=self._read, args=(name, getattr(self.proc, name)), daemon=True)
                        for name in ("stdout", "stderr")]
        for t in self.readers:
            t.start()

    def _read(self, name, stream):
        for raw in iter(stream.readline, b""):
            line = raw.decode("utf-8", errors="replace").rstrip("\n")
            with self.cond:
                self.lines[name].append(line)
                self.cond.notify_all()
        stream.close()

    @property
    def pid(self):
        return self.proc.pid

    @property
    def returncode(self):
        return self.proc.poll()

    def output(self, stream="stderr"):
        with self.cond:
            return "\n".join(self.lines[stream])

    def wait_line(self, pattern, stream="stderr", timeout=DEFAULT_TIMEOUT, after=0):
        """The first line (from index `after` on) that contains the text, or matches the compiled regex;
        returns the line (str) or the match object."""
        def find():
            for line in self.lines[stream][after:]:
                if isinstance(pattern, re.Pattern):
                    m = pattern.search(line)
                    if m:
                        return m
                elif pattern in line:
                    return line
            return None
        with self.cond:
            found = self.cond.wait_for(find, timeout)
        if not found:
            raise TimeoutError(f"{os.path.basename(self.argv[0])}: no {stream} line with {pattern!r} within "
                               f"{timeout} s; {stream} so far:\n{self.output(stream)}")
        return found

    def mark(self, stream="stderr"):
        with self.cond:
            return len(self.lines[stream])

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The exit code; raises TimeoutError when the program is still running at the deadline."""
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.argv[0]} still running after {timeout} s; stderr:\n"
                               f"{self.output()}") from None
        for t in self.readers:
            t.join(timeout)
        return code

    def stop(self, grace=STOP_GRACE):
        """SIGTERM to the program's process group, SIGKILL after the grace time."""
        stop_group(self.proc, grace)
        # Until the whole group is gone (the web and network processes too), its pages may still answer.
        end = time.monotonic() + STOP_GRACE
        while group_members(self.proc.pid) and time.monotonic() < end:
            time.sleep(0.01)
        for t in self.readers:
            t.join(STOP_GRACE)
        return self.proc.returncode


class FakeTool:
    """A program on the test PATH that records each call (argv, cwd, stdin) as one JSON line and then
    prints and exits as the test said."""

    def __init__(self, directory, name, stdout="", stderr="", exit_code=0, stdin=False, script=None):
        self.name = name
        self.path = os.path.join(directory, name)
        self.record = os.path.join(directory, ".calls", name + ".jsonl")
        os.makedirs(os.path.dirname(self.record), exist_ok=True)
        open(self.record, "w").close()
        body = f"""#!{sys.executable}
import json, os, sys
stdin = sys.stdin.read() if {stdin!r} else None
with open({self.record!r}, "a") as f:
    f.write(json.dumps({{"argv": sys.argv[1:], "cwd": os.getcwd(), "stdin": stdin,
                        "pid": os.getpid()}}) + "\\n")
sys.stdout.write({stdout!r}); sys.stdout.flush()
sys.stderr.write({stderr!r}); sys.stderr.flush()
{script or ""}
sys.exit({int(exit_code)})
"""
        tmp = self.path + ".tmp"
        with open(tmp, "w") as f:
            f.write(body)
        os.chmod(tmp, 0o755)
        os.replace(tmp, self.path)

    def calls(self):
        """Every call so far, in order: a list of {"argv": [...], "cwd": ..., "stdin": ..., "pid": ...}."""
        with open(self.record) as f:
            return [json.loads(line) for line in f if line.endswith("\n")]

    def wait_calls(self, count=1, timeout=DEFAULT_TIMEOUT):
        """Waits until at least `count` calls were recorded and returns them all."""
        end = time.monotonic() + timeout
        while True:
            calls = self.calls()
            if len(calls) >= count:
                return calls
            if time.monotonic() > end:
                raise TimeoutError(f"fake {self.name}: {len(calls)} of {count} calls within {timeout} s")
            time.sleep(0.02)

    def remove(self):
        for p in (self.path, self.record):
            if os.path.exists(p):
                os.remove(p)


class E2ETestCase(unittest.TestCase):
    """Base class of end-to-end tests. Each test gets a fresh fake platform (self.platform), a fresh HOME
    and XDG data/cache/config folders for the programs it starts, and an empty test PATH; tearDown stops
    every program, removes the fake tools and stops the platform."""

    start_platform = True

    @classmethod
    def setUpClass(cls):
        if not in_session():
            raise unittest.SkipTest("not inside tests/e2e/session")

    def setUp(self):
        self.programs = []
        self.tools = []
        self.test_path = os.environ["TORVI_TEST_PATH"]
        self.home = tempfile.mkdtemp(prefix="home-", dir=os.environ["TORVI_SESSION_DIR"])
        self.env = dict(os.environ)
        self.env.update({
            "HOME": self.home,
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
        })
        for var in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"):
            os.makedirs(self.env[var], exist_ok=True)
        self.platform = None
        if self.start_platform:
            self.platform = FakePlatform().start()
            self.addCleanup(self.platform.stop)
        self.addCleanup(self._stop_programs)
        self.addCleanup(self._report_failure)  # runs first: the programs still run

    def _report_failure(self):
        result = getattr(getattr(self, "_outcome", None), "result", None)
        failed = [t for t, _ in getattr(result, "failures", []) + getattr(result, "errors", [])]
        # A failed subtest is recorded under its own object, whose test_case is this test.
        if not any(t is self or getattr(t, "test_case", None) is self for t in failed):
            return
        lines = [f"--- {self.id()} failed; what the session saw:"]
        try:
            lines.append(f"screenshot: {self.screenshot('failure')}")
        except (OSError, subprocess.SubprocessError) as e:
            lines.append(f"no screenshot: {e}")
        for p in self.programs:
            lines.append(f"program {quote(p.argv)}: exit {p.returncode}")
            for stream in ("stdout", "stderr"):
                with p.cond:
                    tail = p.lines[stream][-60:]
                lines += [f"  {stream}: {line}" for line in tail]
        if self.platform is not None:
            with self.platform.cond:
                requests = self.platform.requests[-30:]
                pages = list(self.platform.pages.values())[-10:]
            lines += [f"request: {r.method} {r.scheme}:{r.port}{r.target}" for r in requests]
            lines += [f"page: {p!r} loaded={p.loaded}" for p in pages]
        sys.stderr.write("\n".join(lines) + "\n")

    def _stop_programs(self):
        for p in reversed(self.programs):
            p.stop()
        for t in self.tools:
            t.remove()

    # --- programs --------------------------------------------------------------------------------------

    def start_program(self, argv, env=None, cwd=None, stdin=None):
        """Starts a program with the test's environment (plus `env`; a None value removes a variable)."""
        full_env = dict(self.env)
        for k, v in (env or {}).items():
            if v is None:
                full_env.pop(k, None)
            else:
                full_env[k] = v
        if not os.path.exists(argv[0]) and shutil.which(argv[0], path=full_env.get("PATH")) is None:
            self.fail(f"program not built or not found: {argv[0]}")
        p = Program(argv, full_env, cwd=cwd, stdin=stdin)
        self.programs.append(p)
        return p

    def start_shell(self, *args, env=None):
        """The loopback shell (torvi-morvane-loopback) with the given arguments."""
        return self.start_program([loopback_shell(), *args], env=env)

    def run_program(self, argv, env=None, timeout=DEFAULT_TIMEOUT, stdin=None):
        """Starts a program and waits for it to end: (exit code, stdout, stderr)."""
        p = self.start_program(argv, env=env, stdin=stdin)
        code = p.wait_exit(timeout)
        return code, p.output("stdout"), p.output("stderr")

    # --- fake tools ------------------------------------------------------------------------------------

    def fake_tool(self, name, stdout="", stderr="", exit_code=0, stdin=False, script=None):
        """Puts a recording fake `name` on the test PATH (see FakeTool); `script` is Python run after the
        output is written (e.g. a wait), before the exit."""
        tool = FakeTool(self.test_path, name, stdout, stderr, exit_code, stdin, script)
        self.tools.append(tool)
        return tool

    # --- looking at the screen -------------------------------------------------------------------------

    def artifacts_dir(self):
        base = os.environ.get("TORVI_E2E_ARTIFACTS") or os.path.join(build_dir(), "tests", "e2e", "artifacts")
        path = os.path.join(base, self.id())
        os.makedirs(path, exist_ok=True)
        return path

    def screenshot(self, name="screen"):
        """A PNG of the whole screen in the test's artifacts folder; returns its path."""
        return screenshot(os.path.join(self.artifacts_dir(), name + ".png"))

    wait_for = staticmethod(wait_for)
    window_ids = staticmethod(window_ids)


def lock_keyring():
    """Locks the session keyring's login collection (as a user locking it would). There is no way back
    without a prompt, so a test that locks it belongs in a file of its own or runs last in its file."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                    "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                    "array:objpath:/org/freedesktop/secrets/collection/login"],
                   check=True, stdout=subprocess.DEVNULL, timeout=30)


def quote(argv):
    return " ".join(shlex.quote(a) for a in argv)


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=True, stderr=subprocess.DEVNULL, timeout=30)
    return path
