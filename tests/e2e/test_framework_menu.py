"""Menus in real windows of aclapp (the shell's permission table): a window's menu bar clicked and driven by
its accelerator, a popup, and the errors of wrong kinds."""

import subprocess
import unittest

from framework_testapp import TOP, TestappCase
from harness import E2ETestCase, html_page
from test_acl_check import APP_HOST, aclapp, x_size, x_window

MENU_EVENT = "deskview://menu"

BUILD = """
const api = window.__DESKVIEW__, inv = api.core.invoke;
window.menuEvents = [];
await api.event.listen('deskview://menu', (e) => window.menuEvents.push(e.payload));
const menu = await inv('plugin:menu|new', {items: [
  {kind: 'submenu', id: 'test', text: 'Test', items: [
    {id: 'hello', text: 'Hello'},
    {kind: 'check', id: 'toggle', text: 'Toggle', accelerator: 'Ctrl+Shift+K'},
    {kind: 'submenu', id: 'more', text: 'More', items: [{id: 'deep', text: 'Deep'}]},
    {id: 'bye', text: 'Bye'}]},
  {id: 'top', text: 'Top'}]});
return menu;
"""

# Resolves with the menu events seen so far once there are `count` of them.
EVENTS = """
return await new Promise((resolve) => {
    const check = () => window.menuEvents.length >= %d ? resolve(window.menuEvents) : setTimeout(check, 20);
    check();
});"""


def x_geometry(wid):
    """Place on the screen and size of an X window; nothing when it is gone. (xwininfo: xdotool counts the
    frame of a managed window twice.)"""
    out = subprocess.run(["xwininfo", "-id", str(wid)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True).stdout
    values = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    keys = {"x": "Absolute upper-left X", "y": "Absolute upper-left Y", "width": "Width", "height": "Height"}
    return {key: int(values[name]) for key, name in keys.items()} if "Width" in values else None


def visible_windows(program="deskview_aclapp"):
    """The program's X windows on the screen, with their geometry; an open menu is one of its own."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", program],
                         stdout=subprocess.PIPE, text=True).stdout
    return {wid: g for wid in map(int, out.split()) if (g := x_geometry(wid))}


def click(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


class MenuTest(E2ETestCase):
    def open_main(self):
        self.platform.add_page("/t/main", html_page("<p>menu</p>", name="main"))
        self.start_program([aclapp(), f"main={APP_HOST}/t/main"])
        page = self.platform.wait_page(name="main", loaded=True)
        return page, x_window(self, "aclapp main")

    def ask(self, page, key, args=None):
        ok, value = page.invoke(key, args or {})
        self.assertTrue(ok, f"{key}: {value}")
        return value

    def opened_menu(self, before, what):
        """The one menu window that is on the screen now and was not in `before`."""
        return self.wait_for(what, lambda: (new := [g for w, g in visible_windows().items() if w not in before])
                             and len(new) == 1 and new[0])

    def click_row(self, menu, row, rows):
        """Clicks the middle of a row of a menu whose rows are all as high."""
        click(menu["x"] + menu["width"] // 2, menu["y"] + menu["height"] * (2 * row + 1) // (2 * rows))

    def test_window_menu_bar(self):
        page, wid = self.open_main()
        menu = page.eval(BUILD)
        self.assertIsNone(self.ask(page, "plugin:menu|set_as_window_menu", {"rid": menu["rid"]}))
        # The webview keeps its size below the bar; the window grew by the bar.
        bar = self.wait_for("the bar above the webview", lambda: self.ask(page, "plugin:webview|webview_position")["y"])
        self.assertEqual(self.ask(page, "plugin:window|inner_size"), {"width": 640, "height": 480})
        self.wait_for("the window grown by the bar", lambda: x_size(wid) == {"width": 640, "height": 480 + bar})
        self.screenshot("bar")

        ids = {name: self.ask(page, "plugin:menu|get", {"rid": menu["rid"], "id": name})["rid"]
               for name in ("test", "toggle", "bye")}
        origin = self.ask(page, "plugin:window|inner_position")
        before = visible_windows()

        def open_test_menu(what):
            click(origin["x"] + 15, origin["y"] + bar // 2)
            return self.opened_menu(before, what)

        def gone():
            self.wait_for("the menu closed", lambda: set(visible_windows()) == set(before))

        dropdown = open_test_menu("the Test menu")
        self.screenshot("open")
        self.click_row(dropdown, 0, 4)
        self.assertEqual(page.eval(EVENTS % 1), ["hello"])
        gone()

        self.assertIs(self.ask(page, "plugin:menu|is_checked", {"rid": ids["toggle"]}), False)
        self.click_row(open_test_menu("the Test menu again"), 1, 4)
        self.assertEqual(page.eval(EVENTS % 2), ["hello", "toggle"])
        self.assertIs(self.ask(page, "plugin:menu|is_checked", {"rid": ids["toggle"]}), True)
        gone()

        # The accelerator, with the webview focused.
        subprocess.run(["xdotool", "windowactivate", "--sync", str(wid)], check=True)
        subprocess.run(["xdotool", "key", "ctrl+shift+k"], check=True)
        self.assertEqual(page.eval(EVENTS % 3)[2], "toggle")
        self.assertIs(self.ask(page, "plugin:menu|is_checked", {"rid": ids["toggle"]}), False)

        # A longer text widens the menu; a removed item shortens it by its row.
        hello = self.ask(page, "plugin:menu|get", {"rid": menu["rid"], "id": "hello"})["rid"]
        self.assertIsNone(self.ask(page, "plugin:menu|set_text", {"rid": hello, "text": "Hello, a much longer text"}))
        self.assertEqual(self.ask(page, "plugin:menu|text", {"rid": hello}), "Hello, a much longer text")
        self.assertIsNone(self.ask(page, "plugin:menu|remove", {"rid": ids["test"], "item": ids["bye"]}))
        self.assertEqual([i["id"] for i in self.ask(page, "plugin:menu|items", {"rid": ids["test"]})],
                         ["hello", "toggle", "more"])
        changed = open_test_menu("the changed Test menu")
        self.screenshot("changed")
        self.assertGreater(changed["width"], dropdown["width"])
        self.assertEqual(changed["height"], dropdown["height"] * 3 // 4)
        self.click_row(changed, 0, 3)
        self.assertEqual(page.eval(EVENTS % 4)[3], "hello")

    def test_popup_closes_on_a_click_with_the_event(self):
        page, _ = self.open_main()
        menu = page.eval(BUILD)
        origin = self.ask(page, "plugin:window|inner_position")
        before = visible_windows()
        self.assertIsNone(self.ask(page, "plugin:menu|popup", {"rid": menu["rid"], "position": {"x": 100, "y": 50}}))
        popup = self.opened_menu(before, "the popup")
        self.screenshot("popup")
        self.assertEqual((popup["x"], popup["y"]), (origin["x"] + 100, origin["y"] + 50))
        self.click_row(popup, 1, 2)
        self.assertEqual(page.eval(EVENTS % 1), ["top"])
        self.wait_for("the popup closed", lambda: set(visible_windows()) == set(before))

    def test_errors(self):
        page, _ = self.open_main()
        menu = page.eval(BUILD)
        top = self.ask(page, "plugin:menu|get", {"rid": menu["rid"], "id": "top"})
        test = self.ask(page, "plugin:menu|get", {"rid": menu["rid"], "id": "test"})
        image = self.ask(page, "plugin:image|new", {"rgba": [0, 0, 0, 0], "width": 1, "height": 1})
        rid, item = menu["rid"], top["rid"]
        for key, args, error in [
            ("set_checked", {"rid": item, "checked": True}, f"menu: item {item} has no checked state"),
            ("set_icon", {"rid": item, "icon": image}, f"menu: item {item} has no icon"),
            ("text", {"rid": rid}, f"menu: item {rid} has no text"),
            ("append", {"rid": item, "items": []}, f"menu: item {item} holds no items"),
            ("popup", {"rid": item}, f"menu: item {item} is not a menu"),
            ("set_accelerator", {"rid": item, "accelerator": "Ctrl+Nope"},
             "menu: bad accelerator \"Ctrl+Nope\": unknown key \"Nope\""),
            ("text", {"rid": image}, f"menu: no menu or item with id {image}"),
            ("append", {"rid": test["rid"], "items": [test["rid"]]}, f"menu: item {test['rid']} cannot go inside itself"),
            ("append", {"rid": rid, "items": [rid]}, "menu: a menu cannot be an item of another; use a submenu"),
            ("insert", {"rid": rid, "items": [], "position": 3}, f"menu: position 3 is past the end of item {rid}"),
            ("remove_at", {"rid": rid, "position": 2}, f"menu: no item at position 2 of item {rid}"),
        ]:
            self.assertEqual(page.invoke(f"plugin:menu|{key}", args), (False, error), key)
        # A closed menu is gone for the page; the item it held still answers.
        self.assertIsNone(self.ask(page, "plugin:resources|close", {"rid": rid}))
        self.assertEqual(page.invoke("plugin:menu|items", {"rid": rid}), (False, f"menu: no menu or item with id {rid}"))
        self.assertEqual(self.ask(page, "plugin:menu|text", {"rid": item}), "Top")


class AppMenuTest(TestappCase):
    def test_the_app_menu_dresses_later_windows_and_quit_ends_the_loop(self):
        size = "return [window.innerWidth, window.innerHeight];"
        app, first = self.open_page("first", "<p>first</p>", "--size", "640x480")
        menu = first.eval("return await window.__DESKVIEW__.core.invoke('plugin:menu|create_default');")
        self.assertEqual(first.invoke("plugin:menu|set_as_app_menu", {"rid": menu["rid"]}), (True, None))
        self.platform.add_page("/t/second", html_page("<p>second</p>", name="second"))
        self.assertEqual(first.invoke("test_open", {"label": "test-2", "url": TOP + "/t/second"}), (True, None))
        second = self.platform.wait_page(name="second", loaded=True)
        windows = {}
        for page, title, want in [(first, "^deskview testapp$", [640, 480]), (second, "^deskview testapp test-2$", [800, 600])]:
            self.assertEqual(page.eval(size), want, title)
            wid = self.wait_for(title, lambda: self.window_ids(title))[0]
            windows[title] = wid
            self.wait_for(f"{title} grown by its bar", lambda: x_size(wid)["height"] > want[1])
            self.assertEqual(page.eval(size), want, title)
        self.screenshot("default-menu")

        # File > Quit in the second window.
        place = x_geometry(windows["^deskview testapp test-2$"])
        bar = place["height"] - 600
        before = visible_windows("deskview_testapp")
        click(place["x"] + 15, place["y"] + bar // 2)
        file_menu = self.wait_for("the File menu", lambda: (new := [g for w, g in visible_windows("deskview_testapp").items()
                                                                    if w not in before]) and len(new) == 1 and new[0])
        click(file_menu["x"] + file_menu["width"] // 2, file_menu["y"] + file_menu["height"] // 2)
        self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
