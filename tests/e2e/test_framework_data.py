"""Webview data: cookies and storage under the XDG data folder joined with the identifier, and clearing
all browsing data."""

import os
import unittest

from framework_testapp import TestappCase

IDENTIFIER = "ir.deskview.testapp"


class FrameworkDataTest(TestappCase):
    def cookie_sent(self, page, path):
        mark = self.platform.mark()
        page.eval(f"await fetch({path!r});")
        return self.platform.wait_request(path=path, after=mark).headers.get("Cookie")

    def test_data_lives_under_the_identifier_and_clearing_removes_it(self):
        _, page = self.open_page()
        page.eval("document.cookie = 'kept=1; max-age=3600; path=/; secure'; localStorage.setItem('k', 'v');")
        self.assertEqual(self.cookie_sent(page, "/t/probe-1"), "kept=1")
        data = os.path.join(self.env["XDG_DATA_HOME"], IDENTIFIER)
        self.wait_for("the cookie file", lambda: os.path.exists(os.path.join(data, "cookies.sqlite")))

        self.assertEqual(page.invoke("test_clear", {}), (True, None))
        self.assertIsNone(self.cookie_sent(page, "/t/probe-2"))


if __name__ == "__main__":
    unittest.main()
