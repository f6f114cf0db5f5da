"""The sign-out watch of the loopback shell: how long after another process writes the signed-out stamp
the watch writes its log line (watcher thread, p95 over 20 sign-outs, target at most 1.6 s), and how long
after the main window gains focus (p95 over 20, target at most 50 ms).

The stamp's write is seen through inotify (a file renamed onto the stamp's name), the log line by a reader
of the shell's stderr; both on the monotonic clock of this process. Each watcher round signs out at a random
moment of the 1.5 s period; each focus round signs out right after a watcher check, focuses another window
first and then activates the main window, so that the focus handler acts before the watcher's next check.
"""

import os
import random
import shutil
import statistics
import subprocess
import tempfile
import threading
import time

import support
from harness import wait_for, window_ids
from process_group import stop_group
from signin_platform import SigninService
from stamp_reads import StampReads

ROUNDS = 20
WATCH_LIMIT = 1.6
FOCUS_LIMIT = 0.050
WALL = "[torvi-signin] signed out elsewhere"
DEADLINE = 30


class Shell:
    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, start_new_session=True)
        self.cond = threading.Condition()
        self.lines = []  # (time, text)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in iter(self.proc.stderr.readline, b""):
            now = time.monotonic()
            with self.cond:
                self.lines.append((now, raw.decode("utf-8", "replace").rstrip("\n")))
                self.cond.notify_all()

    def mark(self):
        with self.cond:
            return len(self.lines)

    def wait_line(self, text, after):
        def find():
            return next((t for t, line in self.lines[after:] if text in line), None)
        with self.cond:
            found = self.cond.wait_for(find, DEADLINE)
        if found is None:
            raise TimeoutError(f"no line {text!r} within {DEADLINE} s")
        return found


def p95(values):
    return statistics.quantiles(values, n=20, method="inclusive")[-1]


def xdotool(*args):
    return subprocess.run(["xdotool", *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          timeout=DEADLINE).stdout


def main(build):
    shell_path = os.path.join(build, "src", "torvi-morvane-loopback")
    if support.missing("sign-out watch", shell_path):
        return 0
    work = tempfile.mkdtemp(prefix="bench-signout-", dir=os.environ.get("TORVI_SESSION_DIR"))
    env = dict(os.environ, HOME=work, TORVI_SIGNIN_DIR=os.path.join(work, "signin"),
               XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"))
    os.makedirs(env["TORVI_SIGNIN_DIR"], mode=0o700)
    stamps = StampReads(env["TORVI_SIGNIN_DIR"])

    def sign_out():
        done = subprocess.run([shell_path, "--torvi-signout"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=DEADLINE)
        if done.returncode != 0:
            raise RuntimeError(f"--torvi-signout ended with {done.returncode}")

    with support.platform(build) as platform:
        SigninService(platform)
        platform.add_page("/t/other", "<!DOCTYPE html><title>other window</title>")
        shell = Shell([shell_path], env)
        try:
            page = platform.wait_page(name="demo", loaded=True)
            main_window = str(wait_for("the main window", lambda: window_ids("^Morvane$"))[0])

            watch = []
            for _ in range(ROUNDS):
                time.sleep(random.uniform(0, 1.5))  # a random moment of the watcher's period
                mark, writes = shell.mark(), stamps.writes()
                sign_out()
                written = stamps.wait_write(writes)
                watch.append(shell.wait_line(WALL, mark) - written)
                page = platform.wait_page(name="demo", loaded=True, after=page)  # the watch's navigation

            page.invoke("torvi_open_window", {"url": platform.url("/t/other"), "label": "torvi-game",
                                              "title": "other window"})
            other = str(wait_for("the other window", lambda: window_ids("^other window$"))[0])
            focus = []
            for _ in range(ROUNDS):
                xdotool("windowactivate", "--sync", other)
                stamps.wait(1, after=stamps.mark())  # a watcher check just ran: the next is 1.5 s away
                mark = shell.mark()
                sign_out()
                activated = time.monotonic()
                xdotool("windowactivate", main_window)
                focus.append(shell.wait_line(WALL, mark) - activated)
                page = platform.wait_page(name="demo", loaded=True, after=page)
        finally:
            stop_group(shell.proc)
            stamps.close()
            shutil.rmtree(work, ignore_errors=True)

    w, f = p95(watch), p95(focus)
    print(f"sign-out watch: stamp written to log line p95 {w:.3f} s over {ROUNDS} sign-outs "
          f"(median {statistics.median(watch):.3f} s; target at most {WATCH_LIMIT} s)"
          f"{'' if w <= WATCH_LIMIT else ': OVER TARGET'}")
    print(f"sign-out watch: focus gained to log line p95 {f * 1000:.1f} ms over {ROUNDS} "
          f"(median {statistics.median(focus) * 1000:.1f} ms; target at most {FOCUS_LIMIT * 1000:.0f} ms)"
          f"{'' if f <= FOCUS_LIMIT else ': OVER TARGET'}")
    return 0


if __name__ == "__main__":
    support.run(main)
