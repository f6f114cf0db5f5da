"""Events: emitted natively from another thread to the page's listeners, emitted by a page, emitted to one
window, and unlisten."""

import unittest

from framework_testapp import TOP, TestappCase
from harness import html_page


class FrameworkEventsTest(TestappCase):
    def test_a_native_event_reaches_the_page(self):
        _, page = self.open_page("t", "<p>events</p>", "--emit", "torvi://tick")
        event = page.eval("""
            return await new Promise((resolve) => {
                window.__DESKVIEW__.event.listen('torvi://tick', (e) => resolve(e));
            });""")
        self.assertEqual(event["event"], "torvi://tick")
        self.assertGreaterEqual(event["payload"]["n"], 1)

    def test_unlisten_stops_one_listener_and_leaves_the_others(self):
        _, page = self.open_page("t", "<p>events</p>", "--emit", "tick")
        counts = page.eval("""
            const ev = window.__DESKVIEW__.event;
            const seen = {kept: 0, dropped: 0};
            let droppedAtUnlisten = -1;
            const dropped = await ev.listen('tick', () => { seen.dropped++; });
            await new Promise((resolve) => {
                ev.listen('tick', async () => {
                    seen.kept++;
                    if (seen.kept === 1) { await ev.unlisten('tick', dropped); droppedAtUnlisten = seen.dropped; }
                    if (seen.kept === 5) resolve();
                });
            });
            return {droppedAtUnlisten, dropped: seen.dropped, kept: seen.kept};""")
        self.assertEqual(counts["kept"], 5)
        self.assertEqual(counts["dropped"], counts["droppedAtUnlisten"])

    def test_an_event_emitted_by_a_page_reaches_its_listeners(self):
        _, page = self.open_page()
        event = page.eval("""
            const ev = window.__DESKVIEW__.event;
            return await new Promise(async (resolve) => {
                await ev.listen('page-event', (e) => resolve(e));
                await ev.emit('page-event', {from: 'page'});
            });""")
        self.assertEqual(event, {"event": "page-event", "payload": {"from": "page"}})


    def test_emit_to_reaches_only_the_named_window(self):
        _, first = self.open_page("first", "<p>first</p>")
        self.platform.add_page("/t/second", html_page("<p>second</p>", name="second"))
        self.assertEqual(first.invoke("test_open", {"label": "test-2", "url": TOP + "/t/second"}), (True, None))
        second = self.platform.wait_page(name="second", loaded=True)
        for page in (first, second):
            page.eval("""
                window.heard = [];
                await window.__DESKVIEW__.event.listen('note', (e) => window.heard.push(e.payload));
                return null;""")
        heard = """
            return await new Promise((resolve) => {
                const check = () => window.heard.length ? resolve(window.heard) : setTimeout(check, 20);
                check();
            });"""
        emit_to = lambda target, payload: first.invoke(
            "plugin:event|emit_to", {"target": target, "event": "note", "payload": payload})
        self.assertEqual(emit_to("test-2", "for the second"), (True, None))
        self.assertEqual(second.eval(heard), ["for the second"])
        # Delivered in order: had the first window got the earlier event, it would come first here.
        self.assertEqual(emit_to("main", "for the first"), (True, None))
        self.assertEqual(first.eval(heard), ["for the first"])
        self.assertEqual(emit_to("nobody", "lost"), (True, None))
        ok, text = first.invoke("plugin:event|emit_to", {"event": "note"})
        self.assertEqual((ok, text), (False, "command plugin:event|emit_to: missing argument target"))


if __name__ == "__main__":
    unittest.main()
