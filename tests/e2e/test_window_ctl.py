"""torvi_window_ctl on real windows: sizes with their clamps and centring, also from maximized and full
screen; frame, front, maximize, full screen, close; names and arguments that are refused."""

import os

from harness import E2ETestCase, html_page

BATTLE = html_page("<p>battle</p>", name="battle")


class WindowCtlTest(E2ETestCase):
    def open_panel(self):
        shell = self.start_shell()
        return shell, self.platform.wait_page(name="demo", loaded=True, timeout=90)

    def open_battle(self, page, label="torvi-battle-1"):
        self.platform.add_page("/t/battle", BATTLE)
        self.assertEqual(page.invoke("torvi_open_window", {"url": self.platform.url("/t/battle"), "label": label,
                                                            "title": "Battle"}), (True, None))
        return self.platform.wait_page(name="battle", loaded=True)

    def query(self, page, what, label=None):
        ok, value = page.invoke("plugin:window|" + what, {"label": label} if label else {})
        self.assertTrue(ok, value)
        return value

    def wait_state(self, page, what, expected, label=None):
        self.wait_for(f"window {what} {expected!r}", lambda: self.query(page, what, label) == expected)

    def assert_centred(self, page, label=None):
        seen = []

        def centred():
            pos, size = self.query(page, "outer_position", label), self.query(page, "outer_size", label)
            area = self.query(page, "current_monitor", label)["workArea"]
            seen[:] = [pos, size, area]
            mid_x, mid_y = pos["x"] + size["width"] / 2, pos["y"] + size["height"] / 2
            want_x = area["position"]["x"] + area["size"]["width"] / 2
            want_y = area["position"]["y"] + area["size"]["height"] / 2
            # The frame counts: the outer window is centred, to the pixel.
            return abs(mid_x - want_x) <= 1 and abs(mid_y - want_y) <= 1
        try:
            self.wait_for("the window centred on its monitor", centred)
        except TimeoutError:
            self.fail(f"not centred: position, size, work area {seen}")

    def ctl(self, page, op, **args):
        return page.invoke("torvi_window_ctl", {"op": op, **args})

    def test_size_restores_clamps_and_centres(self):
        _, main = self.open_panel()
        self.wait_state(main, "is_maximized", True)  # the main window starts maximized
        self.assertEqual(self.ctl(main, "size", width=800, height=600), (True, None))
        self.wait_state(main, "is_maximized", False)
        self.wait_state(main, "inner_size", {"width": 800, "height": 600})
        self.assert_centred(main)

        battle = self.open_battle(main)
        self.assertEqual(self.ctl(battle, "fullscreen"), (True, None))
        self.wait_state(battle, "is_fullscreen", True)
        self.assertEqual(self.ctl(battle, "size", width=100, height=100), (True, None))
        self.wait_state(battle, "is_fullscreen", False)
        self.wait_state(battle, "inner_size", {"width": 320, "height": 240})
        self.assert_centred(battle)

        self.assertEqual(self.ctl(battle, "maximize"), (True, None))
        self.wait_state(battle, "is_maximized", True)
        self.assertEqual(self.ctl(battle, "size", width=None, height=None), (True, None))
        self.wait_state(battle, "is_maximized", False)
        self.wait_state(battle, "inner_size", {"width": 1280, "height": 800})
        self.assert_centred(battle)

    def test_frame_front_and_refused_operations(self):
        shell, main = self.open_panel()
        self.assertEqual(self.ctl(main, "frameless"), (True, None))
        self.wait_state(main, "is_decorated", False)
        self.assertEqual(self.ctl(main, "framed"), (True, None))
        self.wait_state(main, "is_decorated", True)

        self.open_battle(main)  # takes the focus
        self.wait_state(main, "is_focused", False, label="main")
        self.assertEqual(self.ctl(main, "front"), (True, None))
        self.wait_state(main, "is_focused", True, label="main")

        for op in ("Size", " size", "size ", "FULLSCREEN", "full screen", ""):
            self.assertEqual(self.ctl(main, op), (False, "torvi_window_ctl: unknown op"), op)
        ok, text = self.ctl(main, "maximize", width="wide")
        self.assertFalse(ok)
        self.assertIn("width", text)
        ok, text = main.invoke("torvi_window_ctl", {"width": 800})
        self.assertFalse(ok)
        self.assertIn("op", text)
        self.assertFalse(self.query(main, "is_fullscreen"))
        self.assertIsNone(shell.returncode)

    def test_closing_the_last_window_ends_the_shell_with_0(self):
        shell, main = self.open_panel()
        battle = self.open_battle(main)
        battle.start('await window.__DESKVIEW__.core.invoke("torvi_window_ctl", {op: "close"});')
        self.wait_state(main, "get_all_windows", ["main"])
        self.assertIsNone(shell.returncode)
        main.start('await window.__DESKVIEW__.core.invoke("torvi_window_ctl", {op: "close"});')
        self.assertEqual(shell.wait_exit(), 0)
