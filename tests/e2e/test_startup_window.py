"""Start-up: the main window's state, size limits and title, and the exit when it closes."""

import json
import subprocess
import unittest

from harness import E2ETestCase, is_maximized

NO_LANGUAGE = {"LANGUAGE": None, "LC_ALL": None, "LC_MESSAGES": None}


def x_property(window, name):
    return subprocess.run(["xprop", "-id", str(window), name], stdout=subprocess.PIPE, encoding="utf-8").stdout


def shown_windows(pid):
    """The visible top-level windows of a process with their titles."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], stdout=subprocess.PIPE,
                           text=True).stdout.split()
    titles = {}
    for window in map(int, found):
        value = x_property(window, "_NET_WM_NAME")
        if " = " in value:
            titles[window] = json.loads(value.split(" = ", 1)[1])
    return titles


class MainWindowTest(E2ETestCase):
    def open_window(self, title, env=None, after=None):
        shell = self.start_shell(env=env)
        page = self.platform.wait_page(name="demo", loaded=True, after=after)
        windows = self.wait_for("the main window", lambda: shown_windows(shell.pid))
        self.assertEqual(list(windows.values()), [title])
        return shell, page, next(iter(windows))

    def inner_size(self, page):
        return tuple(page.eval("return [window.innerWidth, window.innerHeight];"))

    def test_maximized_at_start_restores_to_its_size_and_keeps_its_minimum(self):
        _, page, window = self.open_window("Morvane", env={**NO_LANGUAGE, "LANG": "en_US.UTF-8"})
        self.wait_for("the window maximized", lambda: is_maximized(window))
        width, height = self.inner_size(page)
        self.assertGreater((width, height), (1280, 800))

        subprocess.run(["wmctrl", "-i", "-r", hex(window), "-b", "remove,maximized_vert,maximized_horz"], check=True)
        self.wait_for("the restored size 1280 x 800", lambda: self.inner_size(page) == (1280, 800))

        subprocess.run(["xdotool", "windowsize", str(window), "200", "100"], check=True)
        self.wait_for("the minimum size 480 x 360", lambda: self.inner_size(page) == (480, 360))

    def test_title_follows_the_language_and_closing_the_last_window_ends_with_zero(self):
        page = None
        for lang, title in (("fa_IR.UTF-8", "موروان"), ("en_US.UTF-8", "Morvane")):
            with self.subTest(lang=lang):
                shell, page, window = self.open_window(title, env={**NO_LANGUAGE, "LANG": lang}, after=page)
                subprocess.run(["wmctrl", "-i", "-c", hex(window)], check=True)
                self.assertEqual(shell.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
