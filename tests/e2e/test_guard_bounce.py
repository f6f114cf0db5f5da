"""The launcher guard sends the main window back from the platform's launcher page to the start
address three times in a row, and then leaves it there."""

import unittest

from harness import E2ETestCase, html_page


class LauncherGuardTest(E2ETestCase):
    def test_three_bounces_then_the_window_stays(self):
        self.platform.add_page("/", html_page(name="launcher"))
        self.start_shell()
        page = self.platform.wait_page(name="demo", loaded=True)
        start_query = page.eval("return location.search.slice(1);")

        for bounce in range(1, 4):
            mark = self.platform.mark()
            page.start("location.href = '/';")
            self.platform.wait_request(path="/", after=mark)
            back = self.platform.wait_request(path="/app/morvane", after=mark)
            self.assertEqual(back.raw_query, start_query, f"bounce {bounce}")
            page = self.platform.wait_page(name="demo", after=page, loaded=True)

        mark = self.platform.mark()
        page.start("location.href = '/';")
        launcher = self.platform.wait_page(name="launcher", after=page, loaded=True)
        # The guard would have navigated at document start, long before this answer comes back.
        state = launcher.eval(
            "return [location.pathname, JSON.parse(sessionStorage.getItem('torvi.scope.bounce')).n];")
        self.assertEqual(state, ["/", 3])
        later = [r for r in self.platform.requests[mark:] if r.path == "/app/morvane"]
        self.assertEqual(later, [], "the fourth landing was sent back too")


if __name__ == "__main__":
    unittest.main()
