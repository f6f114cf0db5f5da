"""Self-update hand-over: the finished installer is started the way its kind asks for, and the shell
ends with exit code 0 shortly after so that the installer can replace it."""

import base64
import json
import os
import tempfile
import time

from harness import E2ETestCase


class UpdateInstallTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="tmpdir-", dir=os.environ["TORVI_SESSION_DIR"])

    def download(self, filename, content):
        shell = self.start_shell(env={"TMPDIR": self.tmp})
        page = self.platform.wait_page(name="demo", loaded=True, timeout=90)
        ok, path = page.invoke("torvi_update_begin", {"filename": filename, "total": len(content)})
        self.assertTrue(ok, path)
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": base64.b64encode(content).decode()}),
                         (True, len(content)))
        return shell, page, path

    def test_a_package_goes_to_the_desktop_opener_and_the_shell_ends(self):
        # The opener notes every descriptor it was handed beyond standard input, output and error.
        held = os.path.join(self.tmp, "descriptors.json")
        opener = self.fake_tool("xdg-open", script=f"""
fds = {{}}
for fd in os.listdir("/proc/self/fd"):
    try:
        fds[fd] = os.readlink("/proc/self/fd/" + fd)
    except OSError:
        pass
with open({held!r} + ".tmp", "w") as f:
    json.dump({{fd: target for fd, target in fds.items() if int(fd) > 2}}, f)
os.replace({held!r} + ".tmp", {held!r})
""")
        shell, page, path = self.download("torvi_1.2_amd64.deb", b"!<arch>\n" + bytes(range(256)))
        asked = time.monotonic()
        self.assertEqual(page.invoke("torvi_update_install"), (True, path))
        self.assertEqual(opener.wait_calls(1)[0]["argv"], [path])
        self.wait_for("the opener's descriptors", lambda: os.path.exists(held))
        with open(held) as f:
            self.assertEqual(json.load(f), {})  # nothing of the shell's leaks into the installer
        self.assertEqual(shell.wait_exit(), 0)
        # The installer gets its head start before the shell goes.
        self.assertGreaterEqual(time.monotonic() - asked, 0.9)

    def test_an_appimage_is_made_executable_and_runs(self):
        marker = os.path.join(self.tmp, "installer-ran")
        script = f"#!/bin/sh\necho \"$0\" > {marker}\n".encode()
        shell, page, path = self.download("Torvi-1.2.AppImage", script)
        self.assertEqual(page.invoke("torvi_update_install"), (True, path))
        self.wait_for("the installer's marker", lambda: os.path.exists(marker) and os.path.getsize(marker))
        with open(marker) as f:
            self.assertEqual(f.read().strip(), path)
        self.assertTrue(os.stat(path).st_mode & 0o100)
        self.assertEqual(shell.wait_exit(), 0)

    def test_a_windows_installer_is_refused_without_starting_anything(self):
        # A program named "cmd" on PATH is never looked up, let alone started.
        cmd = self.fake_tool("cmd")
        refused = (False, "Failed to start installer: Windows installers cannot run on this system")
        shell, page, path = self.download("Setup 2 (1).EXE", b"MZ" + bytes(64))
        self.assertTrue(path.endswith("/Setup21.EXE"), path)
        self.assertEqual(page.invoke("torvi_update_install"), refused)
        # Still answering: the same refusal again, for the other kind too, and no exit on the way.
        self.assertEqual(page.invoke("torvi_update_install"), refused)
        self.assertTrue(page.invoke("torvi_update_begin", {"filename": "torvi.msi"})[0])
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": "TVo="}), (True, 2))
        self.assertEqual(page.invoke("torvi_update_install"), refused)
        self.assertIsNone(shell.returncode)
        self.assertEqual(cmd.calls(), [])
