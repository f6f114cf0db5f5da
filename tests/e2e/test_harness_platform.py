"""The fake platform: its listeners, answers and request log, and driving a page in a real webview."""

import json
import os
import re
import ssl
import unittest
import urllib.error
import urllib.request

from harness import E2ETestCase, PageError, PageGone, Response, build_dir, html_page, program_path


def fetch(url, context, data=None, headers=None):
    req = urllib.request.Request(url, data=data, headers=headers or {}, method="POST" if data else "GET")
    try:
        with urllib.request.urlopen(req, context=context, timeout=30) as r:
            return r.status, dict(r.headers), r.read()
    except urllib.error.HTTPError as e:
        return e.code, dict(e.headers), e.read()


class PlatformTest(E2ETestCase):
    def test_every_listener_answers_as_set_and_logs_the_request(self):
        tls = ssl.create_default_context(cafile=os.path.join(build_dir(), "loopback", "cert.pem"))
        # The certificate names localhost and 127.0.0.1; [::1] is there for clients that resolve localhost so.
        tls_v6 = ssl.create_default_context(cafile=os.path.join(build_dir(), "loopback", "cert.pem"))
        tls_v6.check_hostname = False
        self.platform.route("/api/thing", status=418, body={"a": 1}, headers={"X-Fake": "yes"})
        for base in ("https://localhost:8443", "https://127.0.0.1:8443", "https://[::1]:8443",
                     "http://127.0.0.1:8080", "http://[::1]:8080"):
            with self.subTest(base):
                mark = self.platform.mark()
                context = None if base.startswith("http:") else tls_v6 if "[" in base else tls
                status, headers, body = fetch(base + "/api/thing?x=1&y=", context, data=b"payload",
                                              headers={"X-Test": "t"})
                self.assertEqual((status, headers.get("X-Fake"), json.loads(body)), (418, "yes", {"a": 1}))
                req = self.platform.wait_request("/api/thing", after=mark)
                self.assertEqual((req.method, req.query, req.headers.get("x-test"), req.body),
                                 ("POST", {"x": ["1"], "y": [""]}, "t", b"payload"))
        status, _, body = fetch("https://localhost:8443/app/morvane?standalone=1&sv=1.0.0.2", tls)
        self.assertEqual(status, 200)
        self.assertIn(b"/demo/10-ipc.js", body)
        self.assertEqual(fetch("https://localhost:8443/../../etc/passwd", tls)[0], 404)

    def test_pages_are_driven_through_the_control_channel(self):
        browser = program_path("TORVI_BARE_WEBVIEW", "bench", "bare_webview")
        self.platform.add_page("/t/top", html_page("<iframe src='https://127.0.0.1:8443/t/frame'></iframe>"
                                                   "<script>__harness_post('hello', {n: 1})</script>", name="top"))
        self.platform.add_page("/t/frame", html_page("frame", name="frame"))
        self.start_program([browser, "--trust", os.path.join(build_dir(), "loopback", "cert.pem"),
                            self.platform.url("/t/top")])
        page = self.platform.wait_page(name="top", loaded=True)
        self.assertEqual((page.origin, page.top), ("https://localhost:8443", True))
        self.assertEqual(page.eval("return await new Promise(r => setTimeout(() => r([1, 'a', null]), 1))"),
                         [1, "a", None])
        self.assertEqual(page.eval("return undefined"), None)
        for code, kind, value in (("throw 'plain'", "string", "plain"),
                                  ("return await Promise.reject('later')", "string", "later"),
                                  ("null.x", "TypeError", None)):
            with self.subTest(code):
                with self.assertRaises(PageError) as caught:
                    page.eval(code)
                self.assertEqual(caught.exception.kind, kind)
                if value is not None:
                    self.assertEqual(caught.exception.value, value)
        # Two jobs at once: the second answers while the first still waits.
        slow = page.start("await new Promise(r => window.__release = r); return 'slow'")
        self.assertEqual(page.eval("window.__release(); return 'fast'"), "fast")
        self.assertEqual(slow.wait(), "slow")
        frame = self.platform.wait_page(name="frame")
        self.assertEqual((frame.origin, frame.top), ("https://127.0.0.1:8443", False))
        self.assertEqual(self.platform.wait_post("hello"), {"n": 1})

    def test_pages_of_ended_programs_and_pages_left_are_gone(self):
        browser = program_path("TORVI_BARE_WEBVIEW", "bench", "bare_webview")
        argv = [browser, "--trust", os.path.join(build_dir(), "loopback", "cert.pem"), self.platform.url("/t/one")]
        self.platform.add_page("/t/one", html_page("one", name="one"))
        self.platform.add_page("/t/two", html_page("two", name="two"))
        first = self.start_program(argv)
        old = self.platform.wait_page(name="one", loaded=True)
        pending = old.start("await new Promise(() => {})")
        first.stop()
        with self.assertRaises(PageGone):
            pending.wait()
        # A second program's page, not the first one's, even before the second has loaded it.
        self.start_program(argv)
        page = self.platform.wait_page(name="one")
        self.assertGreater(page.number, old.number)
        page.start("location.href = '/t/two'")
        self.platform.wait_page(name="two", loaded=True)
        with self.assertRaises(PageGone):
            page.eval("return 1")


class HelpersTest(E2ETestCase):
    start_platform = False

    def test_fake_tool_records_each_call_and_answers_as_told(self):
        tool = self.fake_tool("fake-reg", stdout="out\n", stderr="err\n", exit_code=3, stdin=True)
        for argv, stdin in ((["query", "a b", ""], "in"), (["second"], "")):
            with self.subTest(argv):
                code, out, err = self.run_program(["fake-reg", *argv], stdin=stdin)
                self.assertEqual((code, out, err), (3, "out", "err"))
        self.assertEqual([(c["argv"], c["stdin"]) for c in tool.wait_calls(2)],
                         [(["query", "a b", ""], "in"), (["second"], "")])

    def test_program_lines_and_exit_are_awaited(self):
        p = self.start_program(["sh", "-c", "echo one >&2; echo two; read x; echo \"got $x\" >&2; exit 7"],
                               stdin="three\n")
        self.assertEqual(p.wait_line("two", stream="stdout"), "two")
        self.assertEqual(p.wait_line(re.compile(r"got (\w+)")).group(1), "three")
        self.assertEqual(p.wait_exit(), 7)
        with self.assertRaises(TimeoutError):
            p.wait_line("never", timeout=0.2)


if __name__ == "__main__":
    unittest.main()
