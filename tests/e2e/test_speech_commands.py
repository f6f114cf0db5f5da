"""The speech commands called directly: the speaking process runs on by itself, the probe is kept
for tts_available only, and a blank text starts nothing."""

import os
import shutil
import unittest

from harness import E2ETestCase
from process_group import pids, stat

# The fake tool's speaking call waits until the test lets it go, so an answer that comes first shows
# that the shell did not wait for it.
HOLD_SPEAKING = """
import time
if sys.argv[1:] != ["-C"]:
    release = os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), ".release")
    end = time.monotonic() + 60
    while not os.path.exists(release) and time.monotonic() < end:
        time.sleep(0.02)
"""


def zombie_children(pid):
    states = (stat(p) for p in pids())
    return [s for s in states if s and s[0] == "Z" and s[1] == pid]


class SpeechCommandsTest(E2ETestCase):
    def test_speaking_process_is_not_waited_for_and_leaves_no_zombie(self):
        self.fake_tool("which")
        spd = self.fake_tool("spd-say", script=HOLD_SPEAKING)
        shell = self.start_shell()
        page = self.platform.wait_page(name="demo", loaded=True)
        self.assertEqual(page.invoke("tts_speak", {"text": "hello", "lang": "de"}), (True, None))
        calls = spd.wait_calls(2)
        self.assertEqual([c["argv"] for c in calls], [["-C"], ["-r", "0", "-l", "de", "--", "hello"]])
        speaking = calls[1]["pid"]
        self.assertIsNotNone(stat(speaking), "the speaking process ended before its release")
        release = os.path.join(self.test_path, ".release")
        open(release, "w").close()
        self.addCleanup(os.remove, release)

        def ended():
            state = stat(speaking)
            return state is None or state[0] == "Z"
        self.wait_for("the speaking process to end", ended)
        self.wait_for("no zombie child of the shell", lambda: not zombie_children(shell.pid))

    def test_probe_kept_for_tts_available_only(self):
        which = self.fake_tool("which", exit_code=1)
        self.start_shell()
        page = self.platform.wait_page(name="demo", loaded=True)
        self.assertEqual(page.invoke("tts_available"), (True, False))
        self.assertEqual(page.invoke("tts_speak", {"text": "hi"}), (False, "no tts backend"))
        self.assertEqual(page.invoke("tts_stop"), (True, None))

        # The tool appears: speak and stop see it, tts_available keeps its first answer.
        which.remove()
        self.fake_tool("which")
        spd = self.fake_tool("spd-say")
        self.assertEqual(page.invoke("tts_available"), (True, False))
        self.assertEqual(page.invoke("tts_stop"), (True, None))
        self.assertEqual(page.invoke("tts_speak", {"text": " \u3000\n"}), (True, None))
        self.assertEqual(page.invoke("tts_speak", {"text": " hi ", "rate": -3}), (True, None))
        # NUL characters are left out: they neither end the text nor make it more than blank.
        self.assertEqual(page.invoke("tts_speak", {"text": "\0 \0"}), (True, None))
        self.assertEqual(page.invoke("tts_speak", {"text": "h\0i\0!"}), (True, None))
        self.assertEqual([c["argv"] for c in spd.wait_calls(5)],
                         [["-C"], ["-C"], ["-r", "-90", "--", " hi "], ["-C"], ["-r", "0", "--", "hi!"]])

    @unittest.skipIf(shutil.which("spd-say", path=os.pathsep.join(
        p for p in os.environ.get("PATH", "").split(os.pathsep) if p != os.environ.get("TORVI_TEST_PATH"))),
        "a real spd-say is installed here")
    def test_tool_that_cannot_be_started(self):
        self.fake_tool("which")  # says yes, but there is no spd-say to start
        self.start_shell()
        page = self.platform.wait_page(name="demo", loaded=True)
        ok, text = page.invoke("tts_speak", {"text": "hi"})
        self.assertFalse(ok)
        self.assertEqual(text, "No such file or directory")


if __name__ == "__main__":
    unittest.main()
