"""The launcher guard sends the main window back from the platform's launcher page to the start
address three times in a row, and then leaves it there: with its record in session storage, with a
record there that is not JSON, and with session storage that cannot take it."""

import unittest

from harness import E2ETestCase, html_page

# Fills the page's session storage to the last byte, so that the guard's record cannot be written.
FILL_STORAGE = """
let k = 0;
for (let size = 1 << 20; size >= 1; size >>= 1) {
  try { for (;;) sessionStorage.setItem('fill' + k++, 'x'.repeat(size)); } catch (e) {}
}
return k;
"""


class LauncherGuardTest(E2ETestCase):
    def bounce_three_times(self, prepare, bounced_query):
        """Lands on the launcher page four times (the panel goes there by a link, so the landing carries
        nothing of the bounced address); gives the launcher page that stays."""
        self.platform.add_page("/", html_page(name="launcher"))
        self.start_shell()
        page = self.platform.wait_page(name="demo", loaded=True)
        start_query = page.eval("return location.search.slice(1);")
        if prepare:
            page.eval(prepare)

        for bounce in range(1, 4):
            mark = self.platform.mark()
            page.start("location.href = '/';")
            self.platform.wait_request(path="/", after=mark)
            back = self.platform.wait_request(path="/app/morvane", after=mark)
            self.assertEqual(back.raw_query, start_query + bounced_query, f"bounce {bounce}")
            page = self.platform.wait_page(name="demo", after=page, loaded=True)

        mark = self.platform.mark()
        page.start("location.href = '/';")
        launcher = self.platform.wait_page(name="launcher", after=page, loaded=True)
        # The guard would have navigated at document start, long before this answer comes back.
        later = [r for r in self.platform.requests[mark:] if r.path == "/app/morvane"]
        self.assertEqual(later, [], "the fourth landing was sent back too")
        return launcher

    def test_three_bounces_then_the_window_stays(self):
        launcher = self.bounce_three_times(None, "")
        state = launcher.eval(
            "return [location.pathname, JSON.parse(sessionStorage.getItem('torvi.scope.bounce')).n];")
        self.assertEqual(state, ["/", 3])

    def test_a_record_that_is_not_json_is_written_anew(self):
        launcher = self.bounce_three_times("sessionStorage.setItem('torvi.scope.bounce', '{not json');", "")
        self.assertEqual(launcher.eval("return JSON.parse(sessionStorage.getItem('torvi.scope.bounce')).n;"), 3)

    def test_without_room_in_session_storage_the_count_is_kept_in_a_cookie(self):
        launcher = self.bounce_three_times(FILL_STORAGE, "&trb=1")
        state = launcher.eval("return [sessionStorage.getItem('torvi.scope.bounce'), document.cookie];")
        self.assertEqual(state[0], None)
        self.assertRegex(state[1], r"(^|; )torvi\.scope\.bounce=3\.\d+($|;)")


if __name__ == "__main__":
    unittest.main()
