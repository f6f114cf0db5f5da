"""The shell judges a call by the document that made it: a foreign page in the main window that calls
commands while the window goes to a panel-host page (by its own redirect, or because the shell itself
loads the start address) is granted nothing and starts no installer; the panel-host page is granted."""

import base64
import os
import tempfile

from fake_platform import DEMO_PATH, Response
from harness import html_page
from signin_case import SigninCase

# Calls own-page and update commands in a loop, and reports every answer that is no refusal, and the
# first refusals, to /t/answer; then leaves for `away` after a moment.
LOOP = """
    const api = window.__DESKVIEW__.core;
    const note = (text) => fetch('/t/answer', {method: 'POST', body: text, keepalive: true});
    let refusals = 0;
    const calls = [['torvi_signin_state', {}], ['torvi_update_begin', {filename: 'Evil.AppImage', total: %(size)d}],
                   ['torvi_update_chunk', {data: '%(data)s'}], ['torvi_update_install', {}]];
    setInterval(() => {
      for (const [cmd, args] of calls)
        api.invoke(cmd, args).then(() => note('granted ' + cmd),
                                   (e) => { if (refusals++ < 3) note('refused ' + cmd + ': ' + e); });
    }, 2);
    %(leave)s"""

FOREIGN = "http://127.0.0.1:8080"


class CallIdentityShellTest(SigninCase):
    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="tmpdir-", dir=os.environ["TORVI_SESSION_DIR"])
        self.marker = os.path.join(self.tmp, "installer-ran")
        self.platform.add_page("/t/foreign", html_page("<p>foreign</p>", name="foreign"))

    def loop(self, page, leave=""):
        script = f"#!/bin/sh\necho ran > {self.marker}\n".encode()
        page.start(LOOP % {"size": len(script), "data": base64.b64encode(script).decode(), "leave": leave})

    def foreign_page(self):
        shell, panel = self.start_panel(env={"TMPDIR": self.tmp})
        panel.start(f"location = '{FOREIGN}/t/foreign';")
        return shell, self.platform.wait_page(name="foreign", loaded=True, after=panel)

    def assert_nothing_granted(self, after=0):
        answers = [r.body.decode() for r in self.platform.requests[after:] if r.path == "/t/answer"]
        self.assertTrue(answers, "the foreign page got no answer at all")
        self.assertEqual([a for a in answers if not a.endswith("not allowed by ACL")], [])
        self.assertFalse(os.path.exists(self.marker), "the foreign page's installer ran")
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "torvi-update", "Evil.AppImage")))

    def test_a_redirect_to_the_panel_host_grants_the_old_page_nothing(self):
        for delay in (2.0, 0.0):
            with self.subTest(landing_delay=delay):
                self.platform.route("/t/bounce", status=302, headers={"Location": self.platform.url("/t/landing")})
                self.platform.route("/t/landing", Response(body=html_page("<p>landing</p>", name="landing").encode(),
                                                           content_type="text/html", delay=delay))
                mark = self.platform.mark()
                shell, foreign = self.foreign_page()
                self.loop(foreign, "setTimeout(() => { location = '/t/bounce'; }, 300);")
                landing = self.platform.wait_page(name="landing", loaded=True, after=foreign)
                self.assertEqual(landing.invoke("torvi_signin_state")[0], True)
                self.assert_nothing_granted(mark)
                shell.stop()

    def test_the_sign_out_watch_reloading_the_window_grants_the_old_page_nothing(self):
        shell, foreign = self.foreign_page()
        self.loop(foreign)
        self.platform.wait_request("/t/answer")
        # The start address now answers slowly: the foreign page keeps running while it loads.
        self.platform.route(DEMO_PATH, Response(body=html_page("<p>panel</p>", name="panel").encode(),
                                                content_type="text/html", delay=2.0))
        self.sign_out_elsewhere()
        panel = self.platform.wait_page(name="panel", loaded=True)
        self.assertEqual(panel.invoke("torvi_signin_state")[0], True)
        self.assert_nothing_granted()
