"""torvi_open_window: secondary windows on the panel's host with their label, title, size and scripts;
an open label only brought to the front; addresses off the panel's host refused; the label deciding
whether the window's page may call commands."""

from harness import E2ETestCase, html_page

PANEL = "https://localhost:8443/app/morvane?standalone=1&sv=1.0.0.2"


class WindowOpenTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        for name in ("battle", "game", "other"):
            self.platform.add_page(f"/t/{name}", html_page(f"<p>{name}</p>", name=name))
        self.shell = self.start_shell()
        self.main = self.platform.wait_page(name="demo", loaded=True, timeout=90)

    def open(self, **args):
        args.setdefault("url", self.platform.url("/t/battle"))
        return self.main.invoke("torvi_open_window", args)

    def query(self, what, label=None):
        ok, value = self.main.invoke("plugin:window|" + what, {"label": label} if label else {})
        self.assertTrue(ok, value)
        return value

    def wait_windows(self, labels):
        self.wait_for(f"windows {labels}", lambda: sorted(self.query("get_all_windows")) == sorted(labels))

    def test_labels_are_filtered_and_an_open_label_is_only_fronted(self):
        self.assertEqual(self.open(label="Battle Room #1", title="One"), (True, None))
        self.wait_windows(["main", "BattleRoom1"])
        long_label = "torvi-battle-" + "x" * 47
        self.assertEqual(self.open(label=long_label), (True, None))
        self.assertEqual(self.open(label="#!? ."), (True, None))
        labels = ["main", "BattleRoom1", long_label[:48], "torvi-game"]
        self.wait_windows(labels)

        for label in ("BattleRoom1", "", "توروی", None, long_label[:48]):
            args = {"url": self.platform.url("/t/other"), "title": "Two", "width": 500, "height": 400}
            if label is not None:
                args["label"] = label
            self.assertEqual(self.open(**args), (True, None), label)
        self.assertEqual(sorted(self.query("get_all_windows")), sorted(labels))
        self.assertEqual(self.query("title", "BattleRoom1"), "One")
        self.assertEqual(self.platform.requests_to("/t/other"), [])

    def test_main_is_fronted_without_navigation(self):
        self.assertEqual(self.open(label="torvi-battle-1"), (True, None))
        self.wait_for("the new window focused", lambda: self.query("is_focused", "torvi-battle-1"))
        self.assertEqual(self.open(url=self.platform.url("/t/other"), label="main"), (True, None))
        self.wait_for("the main window focused", lambda: self.query("is_focused", "main"))
        self.assertEqual(self.main.eval("return location.href"), self.platform.demo_url)
        self.assertEqual(self.platform.requests_to("/t/other"), [])

    def test_title_size_and_scripts_of_a_new_window(self):
        self.assertEqual(self.open(label="torvi-battle-t"), (True, None))
        page = self.platform.wait_page(name="battle", loaded=True)
        self.assertEqual(self.query("title", "torvi-battle-t"), "توروی")
        self.assertEqual(self.query("inner_size", "torvi-battle-t"), {"width": 1280, "height": 800})
        self.assertFalse(self.query("is_maximized", "torvi-battle-t"))
        self.assertEqual(page.eval("return [window.__TR_PANEL_URL, typeof window.__TR_BOOT_LANG, "
                                   "!!window.__TORVI_DESKTOP_BRIDGE_INSTALLED__]"), [PANEL, "undefined", True])

        self.assertEqual(self.open(label="torvi-battle-e", title="", width=100, height=100), (True, None))
        self.wait_for("the small window", lambda: "torvi-battle-e" in self.query("get_all_windows"))
        self.assertEqual(self.query("title", "torvi-battle-e"), "")
        self.wait_for("480 x 360", lambda: self.query("inner_size", "torvi-battle-e") == {"width": 480, "height": 360})

    def test_addresses_off_the_panel_host_are_refused(self):
        refused = "torvi_open_window: foreign host refused"
        for url, text in (("https://127.0.0.1:8443/t/battle", refused),
                          ("http://localhost:8080/t/battle", refused),
                          ("https://example.invalid/", refused),
                          ("wss://localhost:8443/t/battle", refused),
                          ("data:text/html,hi", refused),
                          ("/t/battle", "torvi_open_window: bad address"),
                          ("not an address", "torvi_open_window: bad address")):
            self.assertEqual(self.open(url=url, label="main"), (False, text), url)
        self.assertEqual(self.query("get_all_windows"), ["main"])
        self.assertEqual(self.open(url="https://LOCALHOST:9/elsewhere", label="torvi-battle-port"), (True, None))
        self.wait_windows(["main", "torvi-battle-port"])

    def test_only_granted_labels_may_call_commands(self):
        self.assertEqual(self.open(url=self.platform.url("/t/game")), (True, None))
        game = self.platform.wait_page(name="game", loaded=True)
        for command, args in (("tts_available", {}), ("torvi_update_chunk", {"data": "QQ"}),
                              ("torvi_window_ctl", {"op": "front"})):
            self.assertEqual(game.invoke(command, args), (False, f"Command {command} not allowed by ACL"))
        ok, text = game.invoke("plugin:window|title", {})
        self.assertFalse(ok)
        self.assertTrue(text.endswith("not allowed by ACL"), text)

        self.assertEqual(self.open(label="torvi-battle-1"), (True, None))
        battle = self.platform.wait_page(name="battle", loaded=True)
        ok, available = battle.invoke("tts_available")
        self.assertTrue(ok, available)
        self.assertEqual(battle.invoke("torvi_window_ctl", {"op": "front"}), (True, None))
        self.assertEqual(battle.invoke("plugin:window|title", {}), (True, "توروی"))
