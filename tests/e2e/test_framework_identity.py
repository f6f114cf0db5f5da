"""A call is judged by the document that made it: frames never get a grant, even with the run's key, nor
does a document once a newer one was announced, in the same web process or another; forged calls leave a
bounded log; a page that comes back by Back gets its events; web pages cannot go to the local scheme."""

import json
import math
import re
import unittest

from fake_platform import Response
from framework_testapp import OTHER_ORIGIN, TOP, TestappCase
from harness import html_page

DROPPED = re.compile(r'^\[deskview\] call of "test_echo" from window main dropped: invalid invoke key$')
DROPPED_SO_FAR = re.compile(r'^\[deskview\] (\d+) calls from window main dropped so far: invalid invoke key$')

# Posts one call with the given key straight to the frame's own channel; resolves with the answer.
POST = """
    return await new Promise((resolve) => window.__DESKVIEW_CHANNEL__(%s,
        (reply) => resolve(JSON.parse(reply)), (error) => resolve({channel_error: String(error)})));"""


def envelope(key, value):
    return f'{key}\n"test_echo"\nj' + json.dumps({"value": value})


class CallIdentityTest(TestappCase):
    def test_frames_are_never_granted_even_with_the_runs_key(self):
        self.platform.add_page("/t/frame", html_page("<p>frame</p>", name="frame"))
        app, top = self.open_page("top", f'<iframe src="{OTHER_ORIGIN}/t/frame"></iframe><iframe src="/t/frame"></iframe>',
                                  "--print-key")
        key = app.wait_line(re.compile(r"^testapp: invoke key ([0-9a-f]{64})$")).group(1)
        for origin in (OTHER_ORIGIN, TOP):
            with self.subTest(frame=origin):
                frame = self.platform.wait_page(name="frame", origin=origin, top=False, loaded=True)
                self.assertEqual(frame.eval("return typeof window.__DESKVIEW__;"), "undefined")
                answer = frame.eval(POST % json.dumps(envelope(key, "from frame " + origin)))
                self.assertEqual(answer, {"ok": False, "error": "Command test_echo not allowed by ACL"})
        # The top document, posting the same way, is granted.
        self.assertEqual(top.eval(POST % json.dumps(envelope(key, "from top"))), {"ok": True, "value": "from top"})
        self.assertNotIn("from frame", app.output())

    def test_a_document_is_not_granted_once_a_newer_one_was_announced(self):
        # The test program announces a new document on the window's view while the page keeps running,
        # as a successor in another web process would: the page still runs in its frame (nothing in
        # the web process stops its calls), and only its token tells it is no longer the top document.
        app, page = self.open_page()
        self.assertEqual(page.invoke("test_echo", {"value": "before"}), (True, "before"))
        self.assertEqual(page.invoke("test_announce"), (True, None))
        for command, args in (("test_echo", {"value": "after"}), ("plugin:event|listen", {"event": "tick", "handler": 1})):
            with self.subTest(command=command):
                self.assertEqual(page.invoke(command, args), (False, f"Command {command} not allowed by ACL"))
        self.assertNotIn('"after"', app.output())
        # A document of its own (announced by the web process) is granted again.
        page.start("location.reload();")
        again = self.platform.wait_page(name="t", after=page, loaded=True)
        self.assertEqual(again.invoke("test_echo", {"value": "reloaded"}), (True, "reloaded"))

    def test_a_page_in_another_web_process_takes_over_from_the_old_one(self):
        # A document sent with this header runs in a new web process (a browsing context group of its
        # own); the old document keeps calling in its process while the new one loads.
        self.platform.route("/t/isolated", Response(body=html_page("<p>isolated</p>", name="isolated").encode(),
                                                    content_type="text/html", delay=0.5,
                                                    headers={"Cross-Origin-Opener-Policy": "same-origin"}))
        app, old = self.open_page()
        old.start(f"""setInterval(() => window.__DESKVIEW__.core.invoke('test_echo', {{value: 'old'}}).catch(() => {{}}), 1);
                      setTimeout(() => {{ location = '{OTHER_ORIGIN}/t/isolated'; }}, 200);""")
        app.wait_line('testapp: test_echo {"value":"old"}')
        isolated = self.platform.wait_page(name="isolated", loaded=True)
        self.assertEqual(isolated.invoke("test_echo", {"value": "new"}), (True, "new"))
        lines = app.output().splitlines()
        first_new = lines.index('testapp: test_echo {"value":"new"}')
        self.assertNotIn('testapp: test_echo {"value":"old"}', lines[first_new:])

    def test_forged_calls_write_a_bounded_log(self):
        app, page = self.open_page()
        calls = 1000
        page.eval(f"""
            const forged = '0'.repeat(64) + '\\n"test_echo"\\nj{{}}';
            for (let i = 0; i < {calls}; i++) window.__DESKVIEW_CHANNEL__(forged, () => {{}}, () => {{}});
            await window.__DESKVIEW__.core.invoke('test_echo', {{value: 'after'}});""")
        # The last report (at the largest power of two) comes before the real call's answer.
        app.wait_line('testapp: test_echo {"value":"after"}')
        lines = app.output().splitlines()
        singly = [line for line in lines if DROPPED.match(line)]
        so_far = [int(DROPPED_SO_FAR.match(line).group(1)) for line in lines if DROPPED_SO_FAR.match(line)]
        self.assertEqual(len(singly), 5)
        self.assertEqual(so_far, [8, 16, 32, 64, 128, 256, 512])
        self.assertLessEqual(len(singly) + len(so_far), 5 + math.log2(calls))

    def test_a_page_that_comes_back_by_back_gets_its_events(self):
        self.platform.add_page("/t/away", html_page("<p>away</p>", name="away"))
        listen = """<script>
            window.__ticks = 0;
            window.__DESKVIEW__.event.listen('tick', () => window.__ticks++);
        </script>"""
        app, first = self.open_page("back", listen, "--emit", "tick")
        self.wait_for("a tick", lambda: first.eval("return window.__ticks;") > 0)
        first.start(f"location = '{OTHER_ORIGIN}/t/away';")
        away = self.platform.wait_page(name="away", loaded=True)
        away.start("history.back();")
        # The page shown again (kept or loaded anew) counts ticks once more; the first one may still
        # look alive to the platform for a moment, so only a load after the away page counts.
        back = self.platform.wait_page(name="back", loaded=True, after=away)
        seen = back.eval("return window.__ticks;")
        self.wait_for("a tick after Back", lambda: back.eval("return window.__ticks;") > seen)

    def test_a_web_page_cannot_go_to_the_local_scheme(self):
        self.platform.add_page("/t/after", html_page("<p>after</p>", name="after"))
        app, page = self.open_page()
        # The second navigation runs only if the page is still there when its timer fires.
        page.start(f"""location = 'deskview://localhost/index.html';
                       setTimeout(() => {{ location = '{OTHER_ORIGIN}/t/after'; }}, 500);""")
        self.platform.wait_page(name="after", loaded=True)
        app.wait_line(f"testapp: loaded {OTHER_ORIGIN}/t/after")
        self.assertNotIn("deskview://", app.output())


if __name__ == "__main__":
    unittest.main()
