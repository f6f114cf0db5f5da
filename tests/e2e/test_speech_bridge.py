"""The desktop bridge's torvi.tts.* messages reach spd-say through the speech commands."""

import json
import unittest

from harness import E2ETestCase

# Runs inside the page: posts a ping to the parent frame (the window itself) and waits for the pong.
PING_AND_WAIT_FOR_PONG = """
const pong = new Promise((resolve) => window.addEventListener("message", (e) => {
  if (e.data && e.data.type === "torvi.tts.pong") resolve(true);
}));
window.parent.postMessage({type: "torvi.tts.ping"}, "*");
return await pong;
"""

# Posts the messages, then waits until everything they set off inside the page has run: the probe's
# answer (our own tts_available comes back after the bridge's) and two rounds of messages behind it.
POST_AND_SETTLE = """
let pong = false;
window.addEventListener("message", (e) => { if (e.data && e.data.type === "torvi.tts.pong") pong = true; });
for (const m of MESSAGES) window.parent.postMessage(m, "*");
const available = await window.__DESKVIEW__.core.invoke("tts_available", {});
for (let round = 0; round < 2; round++) {
  await new Promise((resolve) => {
    window.addEventListener("message", function on(e) {
      if (e.data === "settled") { window.removeEventListener("message", on); resolve(); }
    });
    window.postMessage("settled", "*");
  });
}
return {available, pong};
"""


def started(tool, count):
    """The arguments of the tool's first `count` calls in the order they were started. The speaking
    process is not waited for, so its record may come after a later call's; process ids in the
    session's own process namespace are handed out in order."""
    return [c["argv"] for c in sorted(tool.wait_calls(count), key=lambda c: c["pid"])]


def post(page, *messages):
    """Posts torvi.tts.* messages from the page as the panel does."""
    code = "\n".join(f"window.parent.postMessage({json.dumps(m)}, '*');" for m in messages)
    page.eval(code + "\nreturn true;")


class SpeechBridgeTest(E2ETestCase):
    def start_panel(self):
        self.start_shell()
        return self.platform.wait_page(name="demo", loaded=True)

    def test_pong_then_speak_reaches_the_tool_after_a_cancel(self):
        which = self.fake_tool("which")
        spd = self.fake_tool("spd-say")
        page = self.start_panel()
        self.assertTrue(page.eval(PING_AND_WAIT_FOR_PONG))
        self.assertEqual(which.calls()[0]["argv"], ["spd-say"])

        post(page, {"type": "torvi.tts.speak", "text": "  سلام دنیا  "})
        self.assertEqual(started(spd, 2), [["-C"], ["-r", "0", "-l", "fa", "--", "سلام دنیا"]])

        # Two speaks in a row: the second cancels the first before it starts its own process.
        post(page, {"type": "torvi.tts.speak", "text": "one", "lang": "en_US", "rate": 1.5},
             {"type": "torvi.tts.speak", "text": "two", "lang": "", "rate": 7})
        self.assertEqual(started(spd, 6)[2:],
                         [["-C"], ["-r", "50", "-l", "en", "--", "one"],
                          ["-C"], ["-r", "0", "-l", "", "--", "two"]])

        post(page, {"type": "torvi.tts.stop"})
        self.assertEqual(started(spd, 7)[6], ["-C"])

        # A cut through a surrogate pair: the half character is left out, the rest is spoken.
        post(page, {"type": "torvi.tts.speak", "text": "a" * 399 + "\U0001F4E1"})
        self.assertEqual(started(spd, 9)[7:], [["-C"], ["-r", "0", "-l", "fa", "--", "a" * 399]])

    def test_text_beginning_with_a_dash_is_spoken_as_text(self):
        self.fake_tool("which")
        spd = self.fake_tool("spd-say")
        page = self.start_panel()
        self.assertTrue(page.eval(PING_AND_WAIT_FOR_PONG))
        post(page, {"type": "torvi.tts.speak", "text": "--output-module=x -C"})
        self.assertEqual(started(spd, 2), [["-C"], ["-r", "0", "-l", "fa", "--", "--output-module=x -C"]])

    def test_without_the_tool_no_pong_and_nothing_started(self):
        which = self.fake_tool("which", exit_code=1)
        spd = self.fake_tool("spd-say")  # on PATH, but `which` says it is not there
        page = self.start_panel()
        messages = [{"type": "torvi.tts.ping"}, {"type": "torvi.tts.speak", "text": "hello"},
                    {"type": "torvi.tts.stop"}, {"type": "torvi.tts.ping"}]
        result = page.eval(f"const MESSAGES = {json.dumps(messages)};\n{POST_AND_SETTLE}")
        self.assertEqual(result, {"available": False, "pong": False})
        self.assertEqual([c["argv"] for c in which.calls()], [["spd-say"]])
        self.assertEqual(spd.calls(), [])


if __name__ == "__main__":
    unittest.main()
