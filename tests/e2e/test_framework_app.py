"""The application: local and remote pages, the setup step, and how the event loop ends."""

import subprocess
import unittest

from framework_testapp import TOP, TestappCase, testapp
from harness import html_page


class FrameworkAppTest(TestappCase):
    def test_a_local_page_and_a_remote_page_both_work(self):
        local = self.start_testapp("--local", "index.html")
        local.wait_line('testapp: test_echo {"value":"local answer ping"}')
        local.wait_line("testapp: loaded deskview://localhost/index.html")

        _, page = self.open_page("remote")
        self.assertEqual(page.invoke("test_echo", {"value": "remote"}), (True, "remote"))
        self.assertEqual(page.eval("return location.origin;"), "https://localhost:8443")

    def test_the_init_script_runs_in_the_top_frame_after_the_page_api(self):
        _, page = self.open_page("init", "<p>init</p>", "--init-script",
                                 "window.__seen = typeof window.__DESKVIEW__ + ' ' + document.readyState;")
        self.assertEqual(page.eval("return window.__seen;"), "object loading")

    def test_the_loop_ends_with_zero_when_the_last_window_closes(self):
        app, page = self.open_page()
        window = self.wait_for("the test window", lambda: self.window_ids("deskview testapp"))
        # The window manager's close request, as a click on the close button sends it.
        subprocess.run(["wmctrl", "-i", "-c", hex(window[0])], check=True)
        self.assertEqual(app.wait_exit(), 0)
        app.wait_line("testapp: exit 0")

    def test_a_window_that_gains_focus_tells_its_listener(self):
        app, _ = self.open_page()
        app.wait_line("testapp: focus gained")

    def test_every_window_carries_the_default_icon(self):
        self.open_page()
        window = self.wait_for("the test window", lambda: self.window_ids("deskview testapp"))
        icon = subprocess.run(["xprop", "-id", str(window[0]), "_NET_WM_ICON"], stdout=subprocess.PIPE,
                              text=True, check=True).stdout
        self.assertIn("Icon (16 x 16)", icon)

    def test_window_sizes_are_logical_pixels_of_the_content(self):
        _, page = self.open_page("sized", "<p>size</p>", "--size", "640x480", "--min-size", "400x300")
        size = "return [window.innerWidth, window.innerHeight];"
        self.assertEqual(page.eval(size), [640, 480])
        window = self.wait_for("the test window", lambda: self.window_ids("deskview testapp"))[0]
        subprocess.run(["xdotool", "windowsize", str(window), "200", "100"], check=True)
        self.wait_for("the minimum size", lambda: page.eval(size) == [400, 300])

        _, big = self.open_page("maximized", "<p>max</p>", "--maximized")
        self.wait_for("a maximized window", lambda: big.eval("return window.innerWidth;") >= 1800)

    def test_the_native_file_drop_follows_the_option(self):
        self.start_testapp("--local", "index.html").wait_line("testapp: drop target on")
        self.start_testapp("--local", "index.html", "--no-file-drop").wait_line("testapp: drop target off")

    def test_windows_have_unique_labels_and_the_loop_ends_with_the_last(self):
        self.platform.add_page("/t/second", html_page("<p>second</p>", name="second"))
        app, first = self.open_page("first")
        second_url = TOP + "/t/second"
        self.assertEqual(first.invoke("test_open", {"label": "test-2", "url": second_url}), (True, None))
        second = self.platform.wait_page(name="second", loaded=True)
        self.assertEqual(first.invoke("test_open", {"label": "test-2", "url": second_url}),
                         (False, "a window with the label test-2 already exists"))
        self.assertEqual(second.invoke("test_echo", {"value": 2}), (True, 2))

        first_window = self.wait_for("the first window", lambda: self.window_ids("^deskview testapp$"))[0]
        subprocess.run(["wmctrl", "-i", "-c", hex(first_window)], check=True)
        self.wait_for("the first window to go", lambda: not self.window_ids("^deskview testapp$"))
        self.assertIsNone(app.returncode)
        self.assertEqual(second.invoke("test_echo", {"value": "still here"}), (True, "still here"))

        second_window = self.wait_for("the second window", lambda: self.window_ids("^deskview testapp test-2$"))[0]
        subprocess.run(["wmctrl", "-i", "-c", hex(second_window)], check=True)
        self.assertEqual(app.wait_exit(), 0)

    def test_exit_from_another_thread_ends_the_loop_with_its_code(self):
        app, page = self.open_page()
        # The program ends before the page could report the answer, so only the exit is awaited.
        page.start("await window.__DESKVIEW__.core.invoke('test_exit', {code: 7});")
        self.assertEqual(app.wait_exit(), 7)
        app.wait_line("testapp: exit 7")

    def test_a_failed_setup_step_ends_the_process_with_101(self):
        code, _, err = self.run_program([testapp(), "--fail-setup", "no config"])
        self.assertEqual(code, 101)
        self.assertIn("deskview: the setup step failed: no config", err)
        self.assertNotIn("testapp: ready", err)


if __name__ == "__main__":
    unittest.main()
