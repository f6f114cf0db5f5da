"""Mints started at once: each is answered, the device lock serialises them, and neither the main thread
nor the async workers are held up while they wait."""

import json
import os
import unittest

from signin_case import SigninCase

MINTS = 8


class ConcurrentMintsTest(SigninCase):
    def test_eight_mints_at_once(self):
        shell, page = self.start_panel()

        # A slow ticket call keeps each mint in the lock for a while, so the later ones wait for it.
        def slow_ticket(request):
            answer = self.signin._ticket(request)
            answer.delay = 0.4
            return answer
        self.platform.route("/api/sso/ticket", slow_ticket)

        tokens = [self.signin.sign_in()[0] for _ in range(MINTS)]
        mark = shell.mark()
        outcome = page.eval(f"""
            const api = window.__DESKVIEW__.core;
            let done = false;
            const mints = {json.dumps(tokens)}.map(access => api.invoke("torvi_signin_mint", {{access}})
                .then(value => value, error => error));
            const all = Promise.all(mints).then(results => {{ done = true; return results; }});
            let states = 0;
            while (!done) {{
                await api.invoke("torvi_signin_state", {{}});
                if (!done) states++;
            }}
            return {{results: await all, states}};
        """, timeout=120)

        results = outcome["results"]
        print(f"mints: {results.count(True)} stored, {results.count('busy')} busy, "
              f"{outcome['states']} state calls answered meanwhile")
        self.assertEqual(len(results), MINTS)
        self.assertTrue(set(results) <= {True, "busy"}, results)
        self.assertIn(True, results)
        self.assertGreater(outcome["states"], 0)
        self.assertFalse(os.path.exists(self.path("device.lock")))
        lines = self.log_lines(shell, mark)
        self.assertEqual(sorted(lines), sorted("mint: shared record written" if r is True else "mint: busy"
                                               for r in results))
        self.assertIn(self.stored_record()["refresh_token"], self.signin.refresh)

    def test_mints_waiting_for_the_lock_hold_no_worker(self):
        shell, page = self.start_panel()
        self.hold_lock()
        # More mints than the async runtime has workers (one per core), each waiting its 3 s for the lock;
        # a window command sent after them must not queue behind them.
        count = 2 * len(os.sched_getaffinity(0)) + 2
        tokens = [self.signin.sign_in()[0] for _ in range(count)]
        mark = shell.mark()
        outcome = page.eval(f"""
            const api = window.__DESKVIEW__.core;
            const order = [];
            const settle = (call, name) => call.then(value => value, error => error)
                .then(result => {{ order.push(name); return result; }});
            const mints = {json.dumps(tokens)}.map(access => settle(api.invoke("torvi_signin_mint", {{access}}), "mint"));
            const window_ctl = settle(api.invoke("torvi_window_ctl", {{op: "front"}}), "window");
            return {{mints: await Promise.all(mints), window: await window_ctl, order}};
        """, timeout=120)

        self.assertIsNone(outcome["window"])
        self.assertEqual(outcome["order"][0], "window", outcome["order"])
        self.assertEqual(outcome["mints"], ["busy"] * count)
        shell.wait_line("mint: busy", after=mark)
        self.assertEqual(self.log_lines(shell, mark), ["mint: busy"] * count)
        self.assertTrue(os.path.exists(self.path("device.lock")))


if __name__ == "__main__":
    unittest.main()
