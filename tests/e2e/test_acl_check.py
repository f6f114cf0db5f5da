"""The permission check in real windows of aclapp (the shell's configuration and permission table with the
loopback settings: app host localhost:8443, sibling host 127.0.0.1:8443, domain localhost), and the window
queries against the window's real state."""

import subprocess
import unittest

from harness import E2ETestCase, html_page, is_maximized, program_path

APP_HOST = "https://localhost:8443"
SIBLING_HOST = "https://127.0.0.1:8443"
PLAIN_HTTP = "http://localhost:8080"

# Granted commands with arguments, and what they answer (None: any answer).
GRANTED = [
    ("plugin:window|title", {}, None),
    ("plugin:app|version", {}, "1.0.0"),
    ("plugin:app|name", {}, "Torvi-morvane"),
    ("plugin:path|join", {"paths": ["a", "b/../c"]}, "a/c"),
    ("plugin:menu|new", {}, None),
    ("plugin:webview|get_all_webviews", {}, None),
    ("plugin:event|emit", {"event": "acl-test", "payload": 1}, None),
    ("tts_stop", {}, {"handled": "tts_stop"}),
]
# Granted, but answered with an error once past the check.
UNHANDLED = [
    ("oxel_set_options", "Command oxel_set_options not found"),
    ("plugin:tray|new", "plugin tray not found"),
]
NOT_GRANTED = ["plugin:window|set_title", "plugin:window|close", "tts_speek"]


def refusal(key):
    return f"Command {key} not allowed by ACL"


def aclapp():
    return program_path("TORVI_E2E_ACLAPP", "tests", "e2e", "aclapp", "deskview_aclapp")


class AclCheckTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        for name in ("main", "game", "battle"):
            self.platform.add_page(f"/t/{name}", html_page("<p>acl</p>", name=name))

    def start(self, *windows):
        return self.start_program([aclapp(), *windows])

    def listen(self, page):
        """event.listen in the page: (True, id) or (False, rejection)."""
        job = page.start("return await window.__DESKVIEW__.event.listen('acl-test', () => {});")
        return job.wait_outcome()

    def assert_granted(self, page):
        for key, args, want in GRANTED:
            ok, value = page.invoke(key, args)
            self.assertTrue(ok, f"{key} from {page}: {value}")
            if want is not None:
                self.assertEqual(value, want, f"{key} from {page}")
        ok, value = self.listen(page)
        self.assertTrue(ok, f"event.listen from {page}: {value}")
        for key, text in UNHANDLED:
            self.assertEqual(page.invoke(key, {}), (False, text), f"{key} from {page}")
        for key in NOT_GRANTED:
            self.assertEqual(page.invoke(key, {}), (False, refusal(key)), f"{key} from {page}")

    def assert_all_refused(self, page):
        for key in [k for k, _, _ in GRANTED] + [k for k, _ in UNHANDLED] + NOT_GRANTED:
            self.assertEqual(page.invoke(key, {}), (False, refusal(key)), f"{key} from {page}")
        self.assertEqual(self.listen(page), (False, refusal("plugin:event|listen")), f"event.listen from {page}")

    def navigate(self, page, address, name):
        page.start(f"location.href = {address!r} + '/t/{name}';")
        return self.platform.wait_page(name=name, origin=address, after=page, loaded=True)

    def test_main_window_on_the_platform_hosts(self):
        self.start(f"main={APP_HOST}/t/main")
        page = self.platform.wait_page(name="main", origin=APP_HOST, loaded=True)
        self.assert_granted(page)

        page = self.navigate(page, SIBLING_HOST, "main")
        self.assert_granted(page)

        page = self.navigate(page, PLAIN_HTTP, "main")
        self.assert_all_refused(page)

    def test_local_pages(self):
        self.start("main=local:index.html", "torvi-game=local:index.html")
        first = self.platform.wait_page(name="local", loaded=True)
        second = self.platform.wait_page(name="local", after=first, loaded=True)
        self.assertNotIn(first.origin, (APP_HOST, SIBLING_HOST, PLAIN_HTTP))
        # Only the main window's page may ask for its title.
        pages = {page.invoke("plugin:window|title")[0]: page for page in (first, second)}
        self.assertEqual(set(pages), {True, False})
        self.assert_granted(pages[True])
        self.assert_all_refused(pages[False])

    def test_window_labels_decide(self):
        self.start(f"torvi-game={APP_HOST}/t/game", f"torvi-battle-1={APP_HOST}/t/battle")
        game = self.platform.wait_page(name="game", loaded=True)
        battle = self.platform.wait_page(name="battle", loaded=True)
        self.assert_all_refused(game)
        self.assert_granted(battle)
        # A payload the framework cannot read (a lone surrogate) is refused by the check before anything
        # looks at it.
        unreadable = {"text": "\ud800"}
        self.assertEqual(game.invoke("tts_stop", unreadable), (False, refusal("tts_stop")))
        self.assertEqual(battle.invoke("tts_stop", unreadable), (False, "the call's payload is not valid JSON"))


def x_window(test, title):
    ids = test.wait_for(f"a window titled {title!r}", lambda: test.window_ids(f"^{title}$"))
    test.assertEqual(len(ids), 1, f"windows titled {title!r}")
    return ids[0]


def x_size(wid):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(wid)], stdout=subprocess.PIPE,
                         text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in out.split())
    return {"width": int(values["WIDTH"]), "height": int(values["HEIGHT"])}


class GroupAnswersTest(E2ETestCase):
    def test_queries_answer_the_real_window(self):
        self.platform.add_page("/t/main", html_page("<p>queries</p>", name="main"))
        self.platform.add_page("/t/other", html_page("<p>other</p>", name="other"))
        self.start_program([aclapp(), f"main={APP_HOST}/t/main", f"torvi-battle-2={APP_HOST}/t/other"])
        page = self.platform.wait_page(name="main", loaded=True)
        wid = x_window(self, "aclapp main")

        def ask(key, args=None):
            ok, value = page.invoke(key, args or {})
            self.assertTrue(ok, f"{key}: {value}")
            return value

        self.assertEqual(ask("plugin:window|title"), "aclapp main")
        self.assertEqual(ask("plugin:window|title", {"label": "torvi-battle-2"}), "aclapp torvi-battle-2")
        self.assertEqual(sorted(ask("plugin:window|get_all_windows")), ["main", "torvi-battle-2"])
        self.assertEqual(page.invoke("plugin:window|title", {"label": "nowhere"}),
                         (False, "window nowhere not found"))

        self.assertEqual(ask("plugin:window|scale_factor"), 1)  # Xvfb
        self.assertFalse(ask("plugin:window|is_maximized"))
        self.assertEqual(ask("plugin:window|inner_size"), {"width": 640, "height": 480})
        self.assertEqual(ask("plugin:window|inner_size"), x_size(wid))
        self.assertEqual(ask("plugin:webview|webview_size"), x_size(wid))

        for key, want in [("is_visible", True), ("is_decorated", True), ("is_resizable", True),
                          ("is_maximizable", True), ("is_minimizable", True), ("is_closable", True),
                          ("is_enabled", True), ("is_fullscreen", False), ("is_minimized", False),
                          ("is_always_on_top", False), ("theme", "light"), ("activity_name", None),
                          ("scene_identifier", None)]:
            self.assertEqual(ask(f"plugin:window|{key}"), want, key)

        screen = subprocess.run(["xdotool", "getdisplaygeometry"], stdout=subprocess.PIPE, text=True,
                                check=True).stdout.split()
        screen = {"width": int(screen[0]), "height": int(screen[1])}
        monitors = ask("plugin:window|available_monitors")
        self.assertEqual([m["size"] for m in monitors], [screen])
        self.assertEqual(monitors[0]["position"], {"x": 0, "y": 0})
        self.assertEqual(ask("plugin:window|primary_monitor"), monitors[0])
        self.assertEqual(ask("plugin:window|current_monitor"), monitors[0])
        self.assertEqual(ask("plugin:window|monitor_from_point", {"x": 5, "y": 5}), monitors[0])
        self.assertIsNone(ask("plugin:window|monitor_from_point", {"x": screen["width"] + 5, "y": 5}))
        subprocess.run(["xdotool", "mousemove", "123", "234"], check=True)
        self.wait_for("the pointer moved", lambda: ask("plugin:window|cursor_position") == {"x": 123, "y": 234})

        # The title-bar double-click: maximized, by the window manager's own account too.
        self.assertIsNone(ask("plugin:window|internal_toggle_maximize"))
        self.wait_for("maximized", lambda: ask("plugin:window|is_maximized") and is_maximized(wid))
        size = self.wait_for("a larger inner size",
                             lambda: (s := ask("plugin:window|inner_size"))["width"] > 640 and s == x_size(wid)
                             and s)
        self.assertGreater(size["height"], 480)
        monitor = ask("plugin:window|current_monitor")
        self.assertLessEqual(size["width"], monitor["size"]["width"])

        self.assertIsNone(ask("plugin:window|internal_toggle_maximize"))
        self.wait_for("restored", lambda: not ask("plugin:window|is_maximized") and not is_maximized(wid))
        self.wait_for("the first inner size", lambda: ask("plugin:window|inner_size") == {"width": 640, "height": 480})

    def test_app_path_and_image_groups(self):
        self.platform.add_page("/t/main", html_page("<p>groups</p>", name="main"))
        self.start_program([aclapp(), f"main={APP_HOST}/t/main"])
        page = self.platform.wait_page(name="main", loaded=True)

        def ask(key, args=None):
            ok, value = page.invoke(key, args or {})
            self.assertTrue(ok, f"{key}: {value}")
            return value

        self.assertEqual(ask("plugin:app|identifier"), "io.torvi.desktop.morvane")
        self.assertTrue(ask("plugin:app|deskview_version"))
        self.assertIs(ask("plugin:app|supports_multiple_windows"), True)
        self.assertEqual(ask("plugin:path|resolve_directory", {"directory": 14, "path": "x/../y"}),
                         self.env["XDG_DATA_HOME"] + "/io.torvi.desktop.morvane/y")

        rid = ask("plugin:image|new", {"rgba": [1, 2, 3, 4, 5, 6, 7, 8], "width": 2, "height": 1})
        self.assertEqual(ask("plugin:image|size", {"rid": rid}), {"width": 2, "height": 1})
        self.assertEqual(ask("plugin:image|rgba", {"rid": rid}), [1, 2, 3, 4, 5, 6, 7, 8])
        self.assertIsNone(ask("plugin:resources|close", {"rid": rid}))
        self.assertEqual(page.invoke("plugin:image|size", {"rid": rid}), (False, f"image: no image with id {rid}"))


if __name__ == "__main__":
    unittest.main()
