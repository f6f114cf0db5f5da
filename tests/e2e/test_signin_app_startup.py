"""The start-up hand-off: what the shell opens, what it logs, and what it leaves in the keyring."""

import os
import re
import unittest

from fake_platform import Response
from signin_case import SESSION_NEXT, SigninCase


class StartupHandoffTest(SigninCase):
    def start_and_log(self, line, env=None):
        last = self.latest_page()
        shell = self.start_shell(env=env)
        shell.wait_line("[torvi-signin] start: ")
        self.assertEqual(self.log_lines(shell)[:1], [line])
        page = self.platform.wait_page(name="demo", loaded=True, after=last)
        self.assertEqual(page.eval("return location.href"), self.platform.demo_url)
        return shell

    def test_switched_off_opens_the_start_address_and_touches_nothing(self):
        self.store_record("rt-stored-refresh-token-1")
        self.start_and_log("start: off", env={"TORVI_SHARED_SIGNIN": " 0 "})
        self.assertFalse(os.path.exists(self.dir))
        self.assertEqual(self.platform.requests_to("/api/auth/refresh"), [])

    def test_no_record_takes_and_releases_the_lock_and_asks_nothing(self):
        self.start_and_log("start: own sign-in (no-record)")
        self.assertTrue(os.path.isdir(self.dir))
        self.assertFalse(os.path.exists(self.path("device.lock")))
        self.assertEqual(self.platform.requests_to("/api/auth/refresh"), [])

    def test_a_lock_held_elsewhere_is_busy_without_reading_the_record(self):
        self.store_record("rt-stored-refresh-token-1")
        self.hold_lock()
        self.start_and_log("start: own sign-in (busy)")
        self.assertTrue(os.path.exists(self.path("device.lock")))
        self.assertEqual(self.platform.requests_to("/api/auth/refresh"), [])

    def test_refresh_failures(self):
        access = self.secret("at-fresh-access-token")
        good_token = {"token": access, "refreshToken": "rt-x"}
        cases = [
            ("refused", Response(status=401), "start: own sign-in (refused)", False),
            ("server error", Response(status=500), "start: own sign-in (offline)", True),
            ("no refresh token", Response(body={"token": access}), "start: own sign-in (offline)", True),
            ("refresh token not a string", Response(body={"token": "a", "refreshToken": 7}),
             "start: own sign-in (offline)", True),
            ("short refresh token", Response(body={**good_token, "refreshToken": "r" * 15}),
             "start: own sign-in (no-vault)", True),
        ]
        for name, answer, line, kept in cases:
            with self.subTest(name):
                refresh = "rt-stored-refresh-token-" + re.sub(r"\W", "-", name)
                self.store_record(refresh)
                self.platform.route("/api/auth/refresh", answer)
                mark = self.platform.mark()
                shell = self.start_and_log(line)
                sent = self.platform.wait_request("/api/auth/refresh", after=mark)
                self.assertEqual(sent.json(), {"refreshToken": refresh})
                self.assertEqual(self.platform.requests_to("/api/sso/ticket"), [])
                self.assertEqual(self.stored_record()["refresh_token"] if kept else self.stored_text(),
                                 refresh if kept else None)
                shell.stop()
        # After the refusal the record is gone: the next start has none.
        self.vault_clear()
        self.platform.route("/api/auth/refresh", Response(status=401))
        self.store_record("rt-stored-refresh-token-again")
        self.start_and_log("start: own sign-in (refused)").stop()
        self.start_and_log("start: own sign-in (no-record)")

    def test_platform_down_is_offline_and_keeps_the_record(self):
        self.store_record("rt-stored-refresh-token-1")
        self.platform.stop()
        shell = self.start_shell()
        shell.wait_line("[torvi-signin] start: ")
        self.assertEqual(self.log_lines(shell)[:1], ["start: own sign-in (offline)"])
        self.assertEqual(self.stored_record()["refresh_token"], "rt-stored-refresh-token-1")

    def test_ticket_failures_after_the_rotation(self):
        for status, line, kept in ((403, "start: own sign-in (refused)", False),
                                   (503, "start: own sign-in (offline)", True)):
            with self.subTest(status):
                access, refresh = self.signin.sign_in()
                self.store_record(refresh)
                self.platform.route("/api/sso/ticket", Response(status=status))
                mark = self.platform.mark()
                shell = self.start_and_log(line)
                rotated = self.platform.wait_request("/api/auth/refresh", after=mark)
                ticket = self.platform.wait_request("/api/sso/ticket", after=mark)
                self.assertLess(rotated.time, ticket.time)
                self.assertTrue(ticket.headers.get("Authorization", "").startswith("Bearer at-"))
                record = self.stored_record()
                if kept:
                    # The rotated token is what the platform answered, not the spent one.
                    self.assertEqual(record["user_id"], "demo-user_1")
                    self.assertNotEqual(record["refresh_token"], refresh)
                    self.assertIn(record["refresh_token"], self.signin.refresh)
                else:
                    self.assertIsNone(record)
                shell.stop()

    def test_a_stored_sign_in_becomes_a_ticket_hand_off(self):
        _, refresh = self.signin.sign_in()
        self.store_record(refresh)
        shell = self.start_shell()
        shell.wait_line("[torvi-signin] start: ")
        self.assertEqual(self.log_lines(shell)[:1], ["start: shared session \u2192 ticket hand-off"])
        session = self.platform.wait_request("/api/sso/session", method="GET")
        self.assertRegex(session.raw_query, r"^ticket=tk-[A-Za-z0-9_-]+&next=" + re.escape(SESSION_NEXT) + "$")
        # The session address signed the page in and went on to the panel, which still knows its own address.
        page = self.platform.wait_page(name="demo", loaded=True)
        self.assertIn("torvi_session=", page.eval("return document.cookie"))
        self.assertEqual(page.eval("return window.__TR_PANEL_URL"), self.platform.demo_url)
        record = self.stored_record()
        self.assertNotEqual(record["refresh_token"], refresh)
        self.assertEqual(record["user_id"], "demo-user_1")


if __name__ == "__main__":
    unittest.main()
