"""The gate, readiness and second-instance commands, from the own page and from others."""

import os
import unittest

from harness import E2ETestCase
from process_group import pids, stat

GATE = ("torvi_gate_open", "torvi_gate_show")


def processes():
    """{pid: (parent pid, state, argv)} of every process visible here."""
    found = {}
    for pid in pids():
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = [a.decode(errors="replace") for a in f.read().split(b"\0")[:-1]]
        except OSError:
            continue
        s = stat(pid)
        if s:
            found[pid] = (s[1], s[0], argv)
    return found


def executable(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return None


class GateAndReadinessTest(E2ETestCase):
    def open_on(self, page, address):
        # The page goes away with the navigation, so no result is awaited.
        page.start(f"location.href = {address!r};")

    def test_answers_depend_on_the_calling_page(self):
        self.start_shell()
        own = self.platform.wait_page(name="demo", origin="https://localhost:8443")
        for command in (*GATE, "torvi_app_ready"):
            self.assertEqual(own.invoke(command), (True, None), command)
            # They take no argument, so a raw-bytes payload works as well.
            raw = own.eval(f"return await window.__DESKVIEW__.core.invoke({command!r}, new Uint8Array([1, 2]));")
            self.assertIsNone(raw, command)

        # Granted by the permission data, but no command of the shell: the framework's not-found answer.
        for command in ("oxel_devtools", "oxel_private_window", "oxel_set_options"):
            self.assertEqual(own.invoke(command), (False, f"Command {command} not found"), command)

        # The sibling host is granted by the permission data but is not the panel's host.
        self.open_on(own, "https://127.0.0.1:8443/app/morvane?standalone=1&sv=1.0.0.2")
        sibling = self.platform.wait_page(name="demo", origin="https://127.0.0.1:8443")
        for command in GATE:
            self.assertEqual(sibling.invoke(command), (False, "gate: not the application's own page"), command)
        self.assertEqual(sibling.invoke("torvi_app_ready"), (False, "ready: not the application's own page"))

        # Plain http is not granted at all: the permission check answers before the command.
        self.open_on(sibling, "http://localhost:8080/app/morvane?standalone=1&sv=1.0.0.2")
        ungranted = self.platform.wait_page(name="demo", origin="http://localhost:8080")
        for command in (*GATE, "torvi_app_ready"):
            self.assertEqual(ungranted.invoke(command), (False, f"Command {command} not allowed by ACL"), command)


class SecondInstanceTest(E2ETestCase):
    def test_starts_the_program_on_the_normalised_address(self):
        # The second instance inherits the environment as the first left it: a WebKit switch that was
        # present stays as it was, an absent one is "1".
        shell = self.start_shell(env={"WEBKIT_DISABLE_DMABUF_RENDERER": "", "WEBKIT_DISABLE_COMPOSITING_MODE": None})
        page = self.platform.wait_page(name="demo")
        self.assertEqual(page.invoke("torvi_open_app_window", {"url": "https://127.0.0.1:8443/app/morvane?x=1"}),
                         (False, "foreign host refused"))
        self.assertEqual(page.invoke("torvi_open_app_window", {"url": "notaurl"}), (False, "bad address"))
        for args in ({}, {"url": None}, {"url": 5}, {"href": "https://localhost:8443/app/morvane"}):
            ok, text = page.invoke("torvi_open_app_window", args)
            self.assertFalse(ok, args)
            self.assertIn("url", text, args)  # the framework's argument text names the key
        raw = page.start("return await window.__DESKVIEW__.core.invoke('torvi_open_app_window', new Uint8Array([104]));")
        self.assertFalse(raw.wait_outcome()[0])

        self.assertEqual(page.invoke("torvi_open_app_window", {"url": "https://LOCALHOST:8443/app/morvane?second=1"}),
                         (True, None))
        second = self.platform.wait_page(name="demo", path="/app/morvane?second=1")
        self.assertEqual(second.eval("return window.__TR_PANEL_URL;"), "https://localhost:8443/app/morvane?second=1")

        table = processes()
        started = [pid for pid, (_, _, argv) in table.items() if argv[1:] == ["https://localhost:8443/app/morvane?second=1"]]
        self.assertEqual(len(started), 1, table)
        pid = started[0]
        self.assertNotEqual(table[pid][0], shell.pid)  # not the caller's child: nothing to reap
        self.assertEqual(os.readlink(f"/proc/{pid}/fd/2"), os.readlink(f"/proc/{shell.pid}/fd/2"))
        with open(f"/proc/{pid}/environ", "rb") as f:
            environment = dict(v.split(b"=", 1) for v in f.read().split(b"\0") if b"=" in v)
        self.assertEqual((environment.get(b"WEBKIT_DISABLE_DMABUF_RENDERER"), environment.get(b"WEBKIT_DISABLE_COMPOSITING_MODE")),
                         (b"", b"1"))
        self.assertEqual([p for p, (parent, state, _) in table.items() if parent == shell.pid and state == "Z"], [])
        # Nothing was started for the refused addresses: the only other instance is the accepted one.
        self.assertEqual(sorted(p for p in table if executable(p) == executable(shell.pid)), sorted([shell.pid, pid]))


if __name__ == "__main__":
    unittest.main()
