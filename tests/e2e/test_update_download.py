"""Self-update download: the installer handed over in Base64 pieces, with progress in every window, and
the refusals of a download that is not right or of an update folder that is not ours."""

import hashlib
import json
import os
import subprocess
import tempfile

from harness import E2ETestCase, html_page

MIB = 1 << 20

# Helpers defined in the page: random bytes, their Base64 form, and the invoke function.
PAGE_HELPERS = r"""
const api = window.__DESKVIEW__;
const randomBytes = (n) => {
  const a = new Uint8Array(n);
  for (let i = 0; i < n; i += 65536) crypto.getRandomValues(a.subarray(i, Math.min(n, i + 65536)));
  return a;
};
const base64 = (a) => {
  let s = "";
  for (let i = 0; i < a.length; i += 0x8000) s += String.fromCharCode.apply(null, a.subarray(i, i + 0x8000));
  return btoa(s);
};
const hex = (buf) => Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, "0")).join("");
"""

LISTENER_PAGE = html_page("<p>listener</p>", name="battle", title="Battle X")


class UpdateDownloadTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="tmpdir-", dir=os.environ["TORVI_SESSION_DIR"])
        self.folder = os.path.join(self.tmp, "torvi-update")

    def open_panel(self, tmpdir=None):
        shell = self.start_shell(env={"TMPDIR": tmpdir or self.tmp})
        return shell, self.platform.wait_page(name="demo", loaded=True, timeout=90)

    def test_a_large_installer_arrives_whole_with_progress_in_every_window(self):
        shell, page = self.open_panel()
        self.platform.add_page("/t/battle", LISTENER_PAGE)
        self.assertEqual(page.invoke("torvi_open_window", {"url": self.platform.url("/t/battle"),
                                                            "label": "torvi-battle-x"}), (True, None))
        battle = self.platform.wait_page(name="battle", loaded=True)
        heard = battle.start(r"""
const seen = [];
let done;
const finished = new Promise((r) => (done = r));
await window.__DESKVIEW__.event.listen("torvi://update-progress", (e) => {
  seen.push(e.payload);
  if (e.payload.received === e.payload.total) done();
});
window.__harness_post("battle-listening", true);
await finished;
return seen;
""")
        self.platform.wait_post("battle-listening")

        size, piece = 64 * MIB, MIB
        sent = page.eval(PAGE_HELPERS + f"""
const size = {size}, piece = {piece};
const data = randomBytes(size);
const seen = [];
const id = await api.event.listen("torvi://update-progress", (e) => seen.push(e.payload));
const path = await api.core.invoke("torvi_update_begin", {{filename: "../x/Torvi Setup.deb", total: size}});
const answers = [];
for (let at = 0; at < size; at += piece)
  answers.push(await api.core.invoke("torvi_update_chunk", {{data: base64(data.subarray(at, at + piece))}}));
const until = Date.now() + 30000;
while (seen.length < answers.length && Date.now() < until) await new Promise((r) => setTimeout(r, 20));
await api.event.unlisten("torvi://update-progress", id);
return {{path, answers, seen, sha256: hex(await crypto.subtle.digest("SHA-256", data))}};
""", timeout=300)

        self.assertEqual(sent["path"], os.path.join(self.folder, "TorviSetup.deb"))
        received = [k * piece for k in range(1, size // piece + 1)]
        self.assertEqual(sent["answers"], received)
        progress = [{"received": r, "total": size, "percent": min(100, int(r / size * 100 + 0.5))}
                    for r in received]
        self.assertEqual(sent["seen"], progress)
        self.assertEqual(heard.wait(60), progress)
        with open(sent["path"], "rb") as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), sent["sha256"])
        self.assertEqual(os.stat(self.folder).st_mode & 0o777, 0o700)
        self.assertIsNone(shell.returncode)

    def test_an_installer_that_is_not_complete_is_refused(self):
        shell, page = self.open_panel()
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": "QU-D"}), (False, "bad base64"))
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": "QUJD"}), (False, "no download in progress"))
        self.assertEqual(page.invoke("torvi_update_install"), (False, "no download in progress"))

        ok, path = page.invoke("torvi_update_begin", {"filename": "setup.deb"})
        self.assertTrue(ok, path)
        self.assertEqual(page.invoke("torvi_update_install"), (False, "incomplete download"))  # 0 bytes
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": ""}), (True, 0))
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": "QU JD\n"}), (True, 3))
        with open(path, "ab") as f:  # the file no longer holds what was counted
            f.write(b"!")
        self.assertEqual(page.invoke("torvi_update_install"), (False, "incomplete download"))

        ok, path = page.invoke("torvi_update_begin", {"filename": "setup.deb", "total": 4})
        self.assertTrue(ok, path)
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": "QUJD"}), (True, 3))
        self.assertEqual(page.invoke("torvi_update_install"), (False, "size mismatch"))
        with open(path, "rb") as f:
            self.assertEqual(f.read(), b"ABC")
        for bad in (1.5, -1, "4"):
            ok, text = page.invoke("torvi_update_begin", {"filename": "setup.deb", "total": bad})
            self.assertFalse(ok, bad)
            self.assertIn("total", text)
        self.assertIsNone(shell.returncode)

    def test_a_disk_that_fills_mid_piece_leaves_the_count_and_the_shell_alone(self):
        small = os.path.join(self.tmp, "small")
        os.makedirs(small)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", small], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", small])
        shell, page = self.open_panel(tmpdir=small)
        answers = page.eval(PAGE_HELPERS + r"""
const outcome = async (cmd, args) => {
  try { return [true, await api.core.invoke(cmd, args)]; } catch (e) { return [false, e]; }
};
const begin = await outcome("torvi_update_begin", {filename: "big.deb", total: 2 * 1048576});
const first = await outcome("torvi_update_chunk", {data: base64(randomBytes(512 * 1024))});
const second = await outcome("torvi_update_chunk", {data: base64(randomBytes(1048576))});
const install = await outcome("torvi_update_install", {});
return {begin, first, second, install};
""", timeout=120)
        self.assertTrue(answers["begin"][0], answers)
        self.assertEqual(answers["first"], [True, 512 * 1024])
        self.assertEqual(answers["second"], [False, "No space left on device"])
        self.assertEqual(answers["install"], [False, "incomplete download"])
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": ""}), (True, 512 * 1024))  # count unchanged
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": "QQ"}), (False, "No space left on device"))
        self.assertEqual(page.invoke("torvi_update_install"), (False, "incomplete download"))
        self.assertIsNone(shell.returncode)

    def test_an_update_folder_that_is_not_ours_is_refused(self):
        elsewhere = os.path.join(self.tmp, "elsewhere")
        os.makedirs(elsewhere)
        os.symlink(elsewhere, self.folder)
        shell, page = self.open_panel()
        self.assertEqual(page.invoke("torvi_update_begin", {"filename": "setup.deb"}), (False, "Permission denied"))
        self.assertEqual(os.listdir(elsewhere), [])

        os.remove(self.folder)
        os.mkdir(self.folder, 0o700)
        os.chown(self.folder, 65534, 65534)
        self.assertEqual(page.invoke("torvi_update_begin", {"filename": "setup.deb"}), (False, "Permission denied"))
        self.assertEqual(os.listdir(self.folder), [])

        os.chown(self.folder, os.getuid(), os.getgid())
        victim = os.path.join(self.tmp, "victim")
        with open(victim, "w") as f:
            f.write("keep")
        planted = os.path.join(self.folder, "setup.deb")
        os.symlink(victim, planted)
        # The link at the name goes; the installer is a new file of its own.
        self.assertEqual(page.invoke("torvi_update_begin", {"filename": "setup.deb"}), (True, planted))
        self.assertEqual(page.invoke("torvi_update_chunk", {"data": "QUJD"}), (True, 3))
        self.assertFalse(os.path.islink(planted))
        with open(planted) as f:
            self.assertEqual(f.read(), "ABC")
        with open(victim) as f:
            self.assertEqual(f.read(), "keep")
        self.assertIsNone(shell.returncode)
