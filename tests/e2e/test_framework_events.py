"""Events: emitted natively from another thread to the page's listeners, emitted by a page, and unlisten."""

import unittest

from framework_testapp import TestappCase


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


if __name__ == "__main__":
    unittest.main()
