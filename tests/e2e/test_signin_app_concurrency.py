"""Eight mints started at once: each is answered, the device lock serialises them, and the main thread
keeps answering other calls while they wait."""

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


if __name__ == "__main__":
    unittest.main()
