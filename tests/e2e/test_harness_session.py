"""The session wrapper: isolation, keyring, and that nothing outlives a session."""

import os
import socket
import stat
import subprocess
import sys
import time
import unittest
import uuid

from harness import HERE, in_session

SESSION = os.path.join(HERE, "session")
DEADLINE = 60


def session(*args, timeout=DEADLINE, **kw):
    """Runs a nested session; returns the CompletedProcess (text output)."""
    return subprocess.run([sys.executable, SESSION, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, timeout=timeout, **kw)


def processes_with(marker):
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if marker.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


@unittest.skipUnless(in_session(), "runs inside tests/e2e/session")
class SessionTest(unittest.TestCase):
    def test_keyring_stores_and_finds_a_secret(self):
        store = subprocess.run(["secret-tool", "store", "--label=harness", "service", "harness-test",
                                "username", "u"], input="s3cret", text=True, capture_output=True, timeout=30)
        self.assertEqual(store.returncode, 0, store.stderr)
        lookup = subprocess.run(["secret-tool", "lookup", "service", "harness-test", "username", "u"],
                                capture_output=True, text=True, timeout=30)
        self.assertEqual((lookup.returncode, lookup.stdout), (0, "s3cret"), lookup.stderr)

    def test_locked_keyring_hides_its_secrets(self):
        # In a session of its own: locking cannot be undone without a prompt.
        script = ("import subprocess, harness\n"
                  "lookup = ['secret-tool', 'lookup', 'service', 'harness-test', 'username', 'u']\n"
                  "subprocess.run(lookup[:1] + ['store', '--label=l'] + lookup[2:], input='v', text=True, check=True)\n"
                  "before = subprocess.run(lookup, capture_output=True, text=True).stdout\n"
                  "harness.lock_keyring()\n"
                  "after = subprocess.run(lookup, capture_output=True, text=True).stdout\n"
                  "print(repr((before, after)))\n")
        r = session("--", sys.executable, "-c", script, env=dict(os.environ, PYTHONPATH=HERE))
        self.assertEqual((r.returncode, r.stdout.strip()), (0, repr(("v", ""))), r.stderr)

    def test_environment_is_fresh_and_private(self):
        root = os.environ["TORVI_SESSION_DIR"]
        for var in ("HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME",
                    "TORVI_TEST_PATH", "XAUTHORITY"):
            self.assertTrue(os.environ[var].startswith(root + "/"), var)
        self.assertEqual(stat.S_IMODE(os.stat(os.environ["XDG_RUNTIME_DIR"]).st_mode), 0o700)
        self.assertEqual(os.environ["PATH"].split(os.pathsep)[0], os.environ["TORVI_TEST_PATH"])
        x = subprocess.run(["xdpyinfo"], capture_output=True, text=True, timeout=30)
        self.assertIn("1920x1080 pixels", x.stdout)
        wm = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
        self.assertIn("window id", wm.stdout)

    def test_screen_size_option(self):
        r = session("--screen", "800x600x24", "--", "xdpyinfo")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("800x600 pixels", r.stdout)

    def test_ports_of_sessions_never_meet(self):
        # This session and a nested one both listen on 8443 at once; what the nested one listens on (8444)
        # cannot be reached from here.
        mine = socket.create_server(("127.0.0.1", 8443))
        self.addCleanup(mine.close)
        ready = os.path.join(os.environ["TORVI_SESSION_DIR"], f"ready-{uuid.uuid4().hex}")
        release = ready + ".release"
        code = ("import socket, os, time\n"
                "a = socket.create_server(('127.0.0.1', 8443)); b = socket.create_server(('127.0.0.1', 8444))\n"
                f"open({ready!r}, 'w').close()\n"
                f"end = time.monotonic() + {DEADLINE}\n"
                f"while not os.path.exists({release!r}) and time.monotonic() < end: time.sleep(0.02)\n")
        nested = subprocess.Popen([sys.executable, SESSION, "--no-bus", "--", sys.executable, "-c", code],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            end = time.monotonic() + DEADLINE
            while not os.path.exists(ready) and nested.poll() is None and time.monotonic() < end:
                time.sleep(0.02)
            self.assertTrue(os.path.exists(ready), "the nested session could not listen on 8443")
            with self.assertRaises(ConnectionRefusedError):
                socket.create_connection(("127.0.0.1", 8444), timeout=10)
        finally:
            open(release, "w").close()
            _, err = nested.communicate(timeout=DEADLINE)
        self.assertEqual(nested.returncode, 0, err)

    def test_nothing_outlives_the_session(self):
        # A detached daemon and a child that ignores SIGTERM, after a command that fails or times out.
        cases = [
            ("fails", [], "setsid bash -c 'exec -a MARK sleep 1000' & (exec -a MARK sleep 1000) & exit 3", 3),
            ("times out", ["--timeout", "1"],
             "trap '' TERM; setsid bash -c 'exec -a MARK sleep 1000' & (exec -a MARK sleep 1000) & "
             "exec -a MARK sleep 1000", 124),
        ]
        for name, opts, script, expected in cases:
            with self.subTest(name):
                marker = f"torvi-leftover-{uuid.uuid4().hex}"
                r = session(*opts, "--", "bash", "-c", script.replace("MARK", marker))
                self.assertEqual(r.returncode, expected, r.stderr)
                self.assertEqual(processes_with(marker), [])

    def test_without_keyring_or_bus(self):
        lookup = ["secret-tool", "lookup", "service", "harness-test", "username", "u"]
        for opts, bus in ((["--no-keyring"], True), (["--no-bus"], False)):
            with self.subTest(opts=opts):
                r = session(*opts, "--", "sh", "-c",
                            "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                            "org.freedesktop.DBus.ListNames >/dev/null && echo bus; "
                            + " ".join(lookup) + " && echo found; echo done")
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout.split(), (["bus"] if bus else []) + ["done"], r.stderr)


if __name__ == "__main__":
    unittest.main()
