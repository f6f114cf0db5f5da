"""What keeps the IPC channel to the top frame's page API: the invoke key, the frames without the page
API or the initialization script, and the certificate trust of the webview."""

import json
import re
import unittest

from framework_testapp import OTHER_ORIGIN, TOP, TestappCase
from harness import html_page

DROPPED = re.compile(r'^\[deskview\] call of "(test_echo)?" from window main dropped: invalid invoke key$')

# Posts the messages straight to the channel; gives how many of them were settled by the time a real
# call made after them has been answered (the channel takes calls in order).
FORGED_CALLS = """
    const post = window.__DESKVIEW_CHANNEL__;
    let settled = 0;
    for (const message of %s) post(message, () => settled++, () => settled++);
    %s
    return settled;"""


class FrameworkSecurityTest(TestappCase):
    def test_a_forged_or_missing_invoke_key_is_never_answered_and_logged(self):
        app, page = self.open_page()
        # The page API's own form (key, command, payload on lines) with a wrong key and with none, and
        # a message of another shape.
        envelopes = ["0" * 64 + '\n"test_echo"\nj{"value":"forged"}',
                     '\n"test_echo"\nj{"value":"keyless"}',
                     {"cmd": "test_echo", "json": '{"value":"shapeless"}'}]
        settled = page.eval(FORGED_CALLS % (json.dumps(envelopes), "await window.__DESKVIEW__.core.invoke('test_echo', {value: 'real'});"))
        self.assertEqual(settled, 0)
        app.wait_line('testapp: test_echo {"value":"real"}')
        err = app.output().splitlines()
        self.assertEqual(len([line for line in err if DROPPED.match(line)]), 3, app.output())
        self.assertNotIn("forged", app.output())
        self.assertNotIn("keyless", app.output())
        self.assertNotIn("shapeless", app.output())

    def test_a_frame_of_another_origin_has_no_page_api(self):
        self.platform.add_page("/t/frame", html_page("<p>frame</p>", name="frame"))
        app, top = self.open_page("top", f'<iframe src="{OTHER_ORIGIN}/t/frame"></iframe>',
                                  "--init-script", "window.__init_ran = true;")
        frame = self.platform.wait_page(name="frame", top=False, loaded=True)
        check = "return [typeof window.__DESKVIEW__, window.__init_ran === true];"
        self.assertEqual(frame.eval(check), ["undefined", False])
        self.assertEqual(top.eval(check), ["object", True])
        # The frame can reach the channel itself, but without the key nothing it sends is answered.
        frame.eval("""
            window.__settled = 0;
            const guess = '0'.repeat(64) + '\\n"test_echo"\\nj{"value":"from frame"}';
            window.__DESKVIEW_CHANNEL__(guess, () => window.__settled++, () => window.__settled++);""")
        app.wait_line(DROPPED)
        self.assertEqual(top.invoke("test_echo", {"value": "top"}), (True, "top"))
        self.assertEqual(frame.eval("return window.__settled;"), 0)
        self.assertNotIn("from frame", app.output())

    def test_a_host_whose_certificate_is_not_trusted_does_not_load(self):
        self.platform.add_page("/t/cert", html_page("<p>cert</p>", name="cert"))
        cases = [
            (["--trust", "localhost"], f"{OTHER_ORIGIN}/t/cert"),
            (["--trust-none"], f"{TOP}/t/cert"),
        ]
        for trust, address in cases:
            with self.subTest(trust=trust, address=address):
                app = self.start_testapp("--url", address, *trust)
                app.wait_line(f"testapp: load failed {address}: ")
                app.stop()
        self.assertEqual(self.platform.requests_to("/t/cert"), [])
        # The same certificate trusted for the host loads.
        app = self.start_testapp("--url", f"{OTHER_ORIGIN}/t/cert", "--trust", "127.0.0.1")
        self.platform.wait_page(name="cert", loaded=True)
        app.wait_line(f"testapp: loaded {OTHER_ORIGIN}/t/cert")


if __name__ == "__main__":
    unittest.main()
