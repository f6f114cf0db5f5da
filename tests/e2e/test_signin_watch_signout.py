"""The sign-out watch: another app signs out everywhere while the panel shows, and this app clears its
browsing data and goes back to its start address; a stamp it already knows of changes nothing."""

import subprocess
import time
import unittest

from signin_case import SigninCase

WALL = "signed out elsewhere: clearing this app's cookies and showing the sign-in wall"


class SignoutWatchTest(SigninCase):
    def set_site_data(self, page):
        page.eval("document.cookie = 'page=1; path=/; max-age=3600'; localStorage.setItem('page', '1');"
                  "sessionStorage.setItem('page', '1')")

    def site_data(self, page):
        return page.eval("return [document.cookie, localStorage.length, sessionStorage.length]")

    def test_a_sign_out_elsewhere_clears_this_app_and_shows_the_start_address(self):
        # The window opened the session address of the hand-off; the watch goes to the start address.
        self.store_record(self.signin.sign_in()[1])
        shell, page = self.start_panel()
        self.assertEqual(self.log_lines(shell), ["start: shared session \u2192 ticket hand-off"])
        self.assertIn("torvi_session=", page.eval("return document.cookie"))
        self.set_site_data(page)

        mark = shell.mark()
        written = self.sign_out_elsewhere()
        shell.wait_line(WALL, after=mark)
        print(f"watch: log line {time.monotonic() - written:.2f} s after the stamp was written")
        back = self.platform.wait_page(name="demo", loaded=True, after=page)
        self.assertEqual(back.eval("return location.href"), self.platform.demo_url)
        self.assertEqual(self.site_data(back), ["", 0, 0])
        self.assertEqual(self.log_lines(shell, mark), [WALL])

    def test_focus_gained_checks_at_once(self):
        self.platform.add_page("/t/other", "<!DOCTYPE html><title>other window</title>")
        shell, page = self.start_panel()
        main = self.wait_for("the main window", lambda: self.window_ids("Morvane"))[0]
        ok, _ = page.invoke("torvi_open_window", {"url": self.platform.url("/t/other"), "label": "torvi-game",
                                                  "title": "other window"})
        self.assertTrue(ok)
        self.wait_for("the other window", lambda: self.window_ids("other window"))
        self.set_site_data(page)

        mark = shell.mark()
        self.sign_out_elsewhere()
        activated = time.monotonic()
        subprocess.run(["xdotool", "windowactivate", str(main)], stderr=subprocess.DEVNULL, timeout=30)
        shell.wait_line(WALL, after=mark)
        print(f"focus: log line {time.monotonic() - activated:.3f} s after the main window was activated")
        back = self.platform.wait_page(name="demo", loaded=True, after=page)
        self.assertEqual(self.site_data(back), ["", 0, 0])

    def test_a_known_stamp_changes_nothing(self):
        reads = self.watch_stamp_reads()
        with open(self.path("signed-out-at"), "w") as f:
            f.write("1700000000000\n")  # a sign-out made before this run
        shell, page = self.start_panel()
        self.set_site_data(page)
        # Two reads after the page showed: the watcher has looked at the stamp, equal to the one seen at start.
        reads.wait(2, after=reads.mark())
        self.assertEqual(self.log_lines(shell), ["start: own sign-in (no-record)"])
        self.assertEqual(self.site_data(page), ["page=1", 1, 1])
        self.assertEqual(self.platform.wait_page(name="demo"), page)

        # It keeps watching: the next sign-out is acted on, once.
        mark = shell.mark()
        self.sign_out_elsewhere()
        shell.wait_line(WALL, after=mark)
        back = self.platform.wait_page(name="demo", loaded=True, after=page)
        self.assertEqual(self.site_data(back), ["", 0, 0])
        self.assertEqual(self.log_lines(shell, mark), [WALL])

    def test_after_forget_here_the_watch_leaves_that_stamp_alone(self):
        reads = self.watch_stamp_reads()
        start = self.platform.demo_url + "&from=start"
        shell, page = self.start_panel(start)
        mark = shell.mark()
        page.start("return window.__DESKVIEW__.core.invoke('torvi_signin_forget_here', {})")
        panel = self.platform.wait_page(name="demo", loaded=True, after=page)
        self.assertEqual(panel.eval("return location.href"), self.platform.demo_url)
        reads.wait(2, after=reads.mark())
        self.assertEqual(self.log_lines(shell, mark), ["forget: no record", "forget: this app clears its cookies now"])
        self.assertEqual(panel.eval("return location.href"), self.platform.demo_url)


if __name__ == "__main__":
    unittest.main()
