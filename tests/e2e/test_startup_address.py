"""Start-up: which address the main window opens, and what its initialization script tells the page."""

import unittest

from harness import E2ETestCase

PANEL_QUERY = "standalone=1&sv=1.0.0.2"


class StartAddressTest(E2ETestCase):
    def test_no_argument_opens_the_panel_address(self):
        self.start_shell()
        request = self.platform.wait_request(path="/app/morvane")
        self.assertEqual(request.raw_query, PANEL_QUERY)
        page = self.platform.wait_page(name="demo")
        self.assertEqual(page.eval("return window.__TR_PANEL_URL;"), self.platform.demo_url)

    def test_an_accepted_argument_opens_in_parsed_form_and_the_script_keeps_it_as_given(self):
        given = "https://LOCALHOST:8443/app/./morvane?x=1&Y=2#top"
        self.start_shell(given)
        request = self.platform.wait_request(path="/app/morvane")
        self.assertEqual(request.raw_query, "x=1&Y=2")
        page = self.platform.wait_page(name="demo", path="/app/morvane?x=1&Y=2")
        self.assertEqual(page.eval("return [window.__TR_PANEL_URL, location.href];"),
                         [given, "https://localhost:8443/app/morvane?x=1&Y=2#top"])

    def test_an_accepted_argument_in_capitals_after_blanks_opens_parsed_with_the_offline_page(self):
        given = "  HTTPS://LOCALHOST:8443/app/morvane?z=1"
        self.start_shell(given)
        page = self.platform.wait_page(name="demo", path="/app/morvane?z=1", loaded=True)
        self.assertEqual(page.eval("return [window.__TR_PANEL_URL, location.href];"),
                         [given, "https://localhost:8443/app/morvane?z=1"])
        # A navigation that cannot connect shows the offline page, whose retry brings the start
        # address back (after its 10 s); without the offline page the window would stay on the error.
        page.start("location.href = 'https://localhost:8444/';")
        again = self.platform.wait_page(name="demo", path="/app/morvane?z=1", after=page, loaded=True)
        self.assertEqual(again.eval("return window.__TR_PANEL_URL;"), given)

    def test_a_rejected_argument_gives_the_panel_address(self):
        # The sibling host is a host of the platform, but not the panel's.
        self.start_shell("https://127.0.0.1:8443/app/morvane?sibling=1", "https://localhost:8443/second")
        request = self.platform.wait_request(path="/app/morvane")
        self.assertEqual((request.raw_query, request.headers.get("Host")), (PANEL_QUERY, "localhost:8443"))
        page = self.platform.wait_page(name="demo")
        self.assertEqual(page.eval("return window.__TR_PANEL_URL;"), self.platform.demo_url)
        self.assertEqual(self.platform.requests_to("/second"), [])

    def test_boot_language_comes_from_the_registry_tool(self):
        reg = self.fake_tool("reg", stdout="\r\nHKEY_CURRENT_USER\\Software\\torvi\\Torvi-morvane\r\n"
                                           "    Installer Language    REG_SZ    1065\r\n\r\n")
        self.start_shell()
        page = self.platform.wait_page(name="demo")
        self.assertEqual(page.eval("return window.__TR_BOOT_LANG;"), "fa")
        self.assertEqual([c["argv"] for c in reg.calls()],
                         [["query", "HKCU\\Software\\torvi\\Torvi-morvane", "/v", "Installer Language"]])

    def test_without_the_registry_tool_boot_language_is_empty(self):
        self.start_shell()
        page = self.platform.wait_page(name="demo")
        self.assertEqual(page.eval("return window.__TR_BOOT_LANG;"), "")


if __name__ == "__main__":
    unittest.main()
