"""The offline page: shown when the platform cannot be reached, back on the start address by itself
once the platform answers, and at once on its button."""

import os
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from harness import E2ETestCase, FakePlatform, html_page

BACKGROUND = "#0B1220"
BUTTON = "#2F8F5B"


class ClosingListener:
    """Accepts connections on the platform's port and closes them at once, noting when each came."""

    def __init__(self, port=8443):
        self.times = []
        self.sockets = []
        for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
            s = socket.socket(family, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                s.bind((host, port))
            except OSError:
                if family == socket.AF_INET6:
                    s.close()
                    continue  # no IPv6 loopback: "localhost" is 127.0.0.1 only
                raise
            s.listen(16)
            self.sockets.append(s)
            threading.Thread(target=self._accept, args=(s,), daemon=True).start()

    def _accept(self, s):
        while True:
            try:
                conn, _ = s.accept()
            except OSError:
                return
            self.times.append(time.monotonic())
            conn.close()

    def close(self):
        for s in self.sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()


class OfflinePageTest(E2ETestCase):
    start_platform = False

    def screen_column(self, path):
        """The colours of the screen's middle column, top to bottom."""
        width, height = map(int, subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.PIPE,
                                                text=True, check=True).stdout.split())
        out = subprocess.run(["convert", path, "-crop", f"1x{height}+{width // 2}+0", "+repage", "-depth", "8",
                              "txt:-"], stdout=subprocess.PIPE, text=True, check=True).stdout
        colours = [line.split()[2] for line in out.splitlines()[1:]]
        return width // 2, colours

    def wait_offline_page(self, name):
        """Waits until the screen shows the offline page; the middle of its button."""
        def shown():
            x, colours = self.screen_column(self.screenshot(name))
            button = [y for y, c in enumerate(colours) if c.upper() == BUTTON]
            if colours.count(BACKGROUND) > len(colours) // 2 and button:
                return x, (button[0] + button[-1]) // 2
            return None
        return self.wait_for("the offline page on the screen", shown, interval=0.2)

    def start_platform_now(self):
        self.platform = FakePlatform().start()
        self.addCleanup(self.platform.stop)

    def test_shown_while_nothing_listens_then_back_by_itself(self):
        self.start_shell()
        self.wait_offline_page("offline")  # artifact: right to left, Persian and English lines, "error 12"
        self.start_platform_now()
        request = self.platform.wait_request(path="/app/morvane", timeout=30)
        self.assertEqual(request.raw_query, "standalone=1&sv=1.0.0.2")
        self.platform.wait_page(name="demo", loaded=True)

    def test_button_retries_at_once(self):
        listener = ClosingListener()
        self.addCleanup(listener.close)
        self.start_shell()
        self.wait_for("the first connection", lambda: listener.times)
        x, y = self.wait_offline_page("offline-closed")
        listener.close()
        last_failure = listener.times[-1]
        self.start_platform_now()
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
        request = self.platform.wait_request(path="/app/morvane", timeout=30)
        # The page's own timer runs 10 s after the page was last shown; the click must come first.
        self.assertLess(request.time - last_failure, 10.0, "the retry came from the timer, not the button")
        self.platform.wait_page(name="demo", loaded=True)

    def test_shown_for_a_certificate_the_shell_does_not_trust(self):
        folder = tempfile.mkdtemp(dir=os.environ["TORVI_SESSION_DIR"])
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                        "-keyout", key, "-out", cert], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        untrusted = FakePlatform(cert=cert, key=key).start()
        self.addCleanup(untrusted.stop)
        self.start_shell()
        self.wait_offline_page("offline-untrusted")  # artifact: "error 5", an unknown issuer
        self.assertEqual(untrusted.requests_to("/app/morvane"), [])

    def test_navigation_cancelled_by_a_newer_one_is_left_alone(self):
        self.start_platform_now()
        self.platform.route("/slow", body="late", delay=20)
        self.start_shell()
        page = self.platform.wait_page(name="demo", loaded=True)
        # A page that has started a navigation can no longer be driven from here, so it starts the
        # newer navigation itself, well after the first one's request went out.
        page.start("location.href = '/slow';"
                   "setTimeout(() => location.href = '/app/morvane?standalone=1&sv=1.0.0.2&newer=1', 2000);")
        slow = self.platform.wait_request(path="/slow")
        # An offline page shown for the cancelled load would have stopped the newer one; its own
        # retry would then bring the start address without "newer".
        newer = self.platform.wait_page(name="demo", after=page, loaded=True)
        self.assertEqual(newer.eval("return location.search;"), "?standalone=1&sv=1.0.0.2&newer=1")
        request = self.platform.wait_request(path="/app/morvane", match=lambda r: "newer" in r.raw_query)
        self.assertLess(slow.time, request.time, "the first navigation was not under way when replaced")
    def test_a_scheme_the_view_does_not_show_leaves_the_page_as_it_is(self):
        self.start_platform_now()
        self.start_shell()
        page = self.platform.wait_page(name="demo", loaded=True)
        # Each navigation is given up at once. An offline page shown for one of them would replace
        # this document (and its state) before the snippet could answer.
        state = page.eval(
            "window.__kept = 42;"
            "for (const to of ['mailto:someone@example.invalid', 'tel:+10000', 'torvi-unknown:x']) {"
            "  location.href = to;"
            "  await new Promise((done) => setTimeout(done, 1000));"
            "}"
            "return [window.__kept, location.href];")
        self.assertEqual(state, [42, self.platform.demo_url])
        self.assertEqual(self.platform.wait_page(name="demo"), page)
    def test_an_http_error_answer_shows_the_platforms_own_page(self):
        # The platform could be reached: what it answers is shown, whatever the status.
        self.start_platform_now()
        self.platform.route("/app/morvane", status=503, body=html_page(name="maintenance"),
                            content_type="text/html")
        self.start_shell()
        page = self.platform.wait_page(name="maintenance", loaded=True)
        self.assertEqual(page.eval("return location.href;"), self.platform.demo_url)


if __name__ == "__main__":
    unittest.main()
