"""The sign-in commands from the page: answers, log lines, requests to the platform and the keyring."""

import json
import os
import unittest

from fake_platform import Response, html_page
from signin_case import SigninCase
from signin_platform import USER_ID

FOREIGN = "https://127.0.0.1:8443/t/foreign"


class SigninCommandsTest(SigninCase):
    def test_only_the_own_page_may_use_them_and_argument_errors_come_first(self):
        self.platform.add_page("/t/foreign", html_page(name="foreign"))
        self.platform.add_page("/t/second", html_page(name="second"))
        self.store_record(self.signin.sign_in()[1])
        shell, demo = self.start_panel()
        before = self.stored_text()

        demo.start(f"location.href = {json.dumps(FOREIGN)}")
        foreign = self.platform.wait_page(name="foreign", loaded=True)
        mark, at = shell.mark(), self.platform.mark()
        calls = [
            ("torvi_signin_mint", {"access": "at-anything"}, "no"),
            ("torvi_signin_share", {"ticket": "tk-anything-long-enough"}, "no"),
            ("torvi_signin_state", {}, "no"),
            ("torvi_signin_forget_here", {}, "no"),
        ]
        for command, args, answer in calls:
            with self.subTest(command):
                self.assertEqual(foreign.invoke(command, args), (False, answer))
        for command, args in (("torvi_signin_mint", {}), ("torvi_signin_share", {"ticket": 5})):
            with self.subTest(command):
                ok, answer = foreign.invoke(command, args)
                self.assertFalse(ok)
                self.assertNotEqual(answer, "no")
                self.assertIn("ticket" if "share" in command else "access", answer)
        self.assertEqual(self.log_lines(shell, mark), [])
        self.assertEqual(self.stored_text(), before)
        self.assertEqual([r.path for r in self.platform.requests[at:] if r.path.startswith("/api/")], [])

        # A secondary window on the panel's host is not the own page either.
        demo = self.back_to_demo(foreign)
        ok, _ = demo.invoke("torvi_open_window", {"url": self.platform.url("/t/second"), "label": "private-x"})
        self.assertTrue(ok)
        second = self.platform.wait_page(name="second", loaded=True)
        for command, args, answer in calls:
            with self.subTest("secondary", command=command):
                self.assertEqual(second.invoke(command, args), (False, answer))

        # Signing out everywhere needs no own page; the record is gone, and the watch then clears this app.
        mark = shell.mark()
        self.assertEqual(second.invoke("torvi_signin_forget"), (True, True))
        self.assertIsNone(self.stored_text())
        shell.wait_line("signed out elsewhere", after=mark)
        self.assertEqual(self.log_lines(shell, mark), [
            "forget: record removed",
            "signed out elsewhere: clearing this app's cookies and showing the sign-in wall"])

    def back_to_demo(self, page):
        page.start(f"location.href = {json.dumps(self.platform.demo_url)}")
        return self.platform.wait_page(name="demo", loaded=True, after=page)

    def test_mint_and_share_store_the_session_the_platform_gives(self):
        shell, page = self.start_panel()

        # Blank texts end before the lock and before any request.
        for command, key, blank, error in (("torvi_signin_mint", "access", " \t\u00a0", "bad-token"),
                                           ("torvi_signin_share", "ticket", "", "bad-ticket")):
            with self.subTest(command):
                mark = shell.mark()
                self.assertEqual(page.invoke(command, {key: blank}), (False, error))
                self.assertEqual(self.log_lines(shell, mark), [("mint: " if "mint" in command else "adopt: ") + error])
        self.assertEqual(self.platform.requests_to("/api/sso/ticket"), [])
        self.assertEqual(self.platform.requests_to("/api/sso/client-session"), [])

        # Mint: the access token goes to the ticket call as sent, the ticket to the client-session call.
        access, _ = self.signin.sign_in()
        mark, at = shell.mark(), self.platform.mark()
        self.assertEqual(page.invoke("torvi_signin_mint", {"access": access}), (True, True))
        self.assertEqual(self.log_lines(shell, mark), ["mint: shared record written"])
        ticket_call = self.platform.wait_request("/api/sso/ticket", after=at)
        self.assertEqual((ticket_call.method, ticket_call.headers.get("Authorization"), ticket_call.json()),
                         ("POST", "Bearer " + access, {"panel": "oxel-desktop"}))
        session_call = self.platform.wait_request("/api/sso/client-session", after=at)
        self.assertEqual(session_call.json(), {"ticket": self.signin.issued[-1]})
        record = self.stored_record()
        self.assertEqual((record["v"], record["user_id"]), (1, USER_ID))
        self.assertIn(record["refresh_token"], self.signin.refresh)
        self.assertFalse(os.path.exists(self.path("device.lock")))

        # Surrounding spaces are no blank: the token goes out with them.
        spaced = self.secret("  at-with-spaces")
        at = self.platform.mark()
        self.platform.route("/api/sso/ticket", Response(status=401))
        self.assertEqual(page.invoke("torvi_signin_mint", {"access": spaced}), (False, "refused"))
        raw = self.platform.wait_request("/api/sso/ticket", after=at).headers.get("Authorization")
        self.assertEqual(raw, "Bearer " + spaced)
        self.signin.restore()

        # Share: straight to the client-session call with the ticket as sent.
        ticket = self.signin.ticket_for()
        mark, at = shell.mark(), self.platform.mark()
        self.assertEqual(page.invoke("torvi_signin_share", {"ticket": ticket}), (True, True))
        self.assertEqual(self.log_lines(shell, mark), ["adopt: shared record written"])
        self.assertEqual(self.platform.wait_request("/api/sso/client-session", after=at).json(), {"ticket": ticket})
        self.assertEqual([r for r in self.platform.requests[at:] if r.path == "/api/sso/ticket"], [])
        self.assertIn(self.stored_record()["refresh_token"], self.signin.refresh)

    def test_failures_leave_the_record_as_it_was(self):
        shell, page = self.start_panel()
        self.store_record("rt-the-record-before-the-call")
        before = self.stored_text()
        long_refresh = self.secret("r" * 1200)
        session = {"user": {"id": USER_ID}, "token": self.secret("at-session-access")}
        cases = [
            ("ticket refused", "/api/sso/ticket", Response(status=403), "refused"),
            ("client-session refused", "/api/sso/client-session", Response(status=401), "refused"),
            ("client-session down", "/api/sso/client-session", Response(status=502), "unavailable"),
            ("no refresh token", "/api/sso/client-session", Response(body=session), "bad-reply"),
            ("not json", "/api/sso/client-session", Response(body="<html>"), "bad-reply"),
            ("user id of 65", "/api/sso/client-session",
             Response(body={**session, "user": {"id": self.secret("u" * 65)}, "refreshToken": self.secret("rt-" + "a" * 20)}),
             "no-vault"),
            ("record too long to store", "/api/sso/client-session",
             Response(body={**session, "user": {"id": self.secret("u" * 64)}, "refreshToken": long_refresh}), "no-vault"),
        ]
        for name, path, answer, error in cases:
            for command in ("torvi_signin_mint", "torvi_signin_share"):
                if command == "torvi_signin_share" and path == "/api/sso/ticket":
                    continue
                with self.subTest(name, command=command):
                    self.platform.route(path, answer)
                    access, _ = self.signin.sign_in()
                    args = {"access": access} if "mint" in command else {"ticket": self.signin.ticket_for()}
                    mark = shell.mark()
                    self.assertEqual(page.invoke(command, args), (False, error))
                    prefix = "mint: " if "mint" in command else "adopt: "
                    self.assertEqual(self.log_lines(shell, mark), [prefix + error])
                    self.assertEqual(self.stored_text(), before)
                    self.signin.restore()

    def test_state_reads_the_record(self):
        shell, page = self.start_panel()
        cases = [
            ("no record", None, False),
            ("a valid record", "valid", True),
            ("not json", "{not json", False),
            ("a record of another version", json.dumps({"v": 2, "user_id": USER_ID,
                                                        "refresh_token": "rt-" + "b" * 20}), False),
        ]
        mark = shell.mark()
        for name, stored, signed_in in cases:
            with self.subTest(name):
                self.vault_clear()
                if stored == "valid":
                    self.store_record(self.signin.sign_in()[1])
                elif stored:
                    self.vault_store_text(stored)
                self.assertEqual(page.invoke("torvi_signin_state"), (True, {"signed_in": signed_in}))
        self.assertEqual(self.log_lines(shell, mark), [])

    def test_switched_off_answers_false_and_forget_here_still_clears(self):
        self.store_record(self.signin.sign_in()[1])
        before = self.stored_text()
        start = self.platform.demo_url + "&from=start"
        shell, page = self.start_panel(start, env={"TORVI_SHARED_SIGNIN": "0"})
        mark = shell.mark()
        access, _ = self.signin.sign_in()
        for command, args, answer in (("torvi_signin_mint", {"access": access}, False),
                                      ("torvi_signin_share", {"ticket": self.signin.ticket_for()}, False),
                                      ("torvi_signin_state", {}, {"signed_in": False}),
                                      ("torvi_signin_forget", {}, False)):
            with self.subTest(command):
                self.assertEqual(page.invoke(command, args), (True, answer))
        self.assertEqual(self.log_lines(shell, mark), [])
        self.assertEqual(self.stored_text(), before)

        page.eval("document.cookie = 'kept=1; path=/'; localStorage.setItem('kept', '1')")
        page.start("return window.__DESKVIEW__.core.invoke('torvi_signin_forget_here', {})")
        panel = self.platform.wait_page(name="demo", loaded=True, after=page)
        self.assertEqual(panel.eval("return location.href"), self.platform.demo_url)
        self.assertEqual(panel.eval("return [document.cookie, localStorage.length]"), ["", 0])
        self.assertEqual(self.log_lines(shell, mark), ["forget: this app clears its cookies now"])
        self.assertEqual(self.stored_text(), before)
        self.assertEqual(self.platform.requests_to("/api/auth/logout"), [])

    def test_forget_removes_the_record_and_ends_the_session_everywhere(self):
        shell, page = self.start_panel()
        _, refresh = self.signin.sign_in()
        self.store_record(refresh)
        mark, at = shell.mark(), self.platform.mark()
        self.assertEqual(page.invoke("torvi_signin_forget"), (True, True))
        self.assertEqual(self.platform.wait_request("/api/auth/logout", after=at).json(),
                         {"everywhere": True, "refreshToken": refresh})
        self.assertIsNone(self.stored_text())
        self.assertEqual(self.log_lines(shell, mark)[:1], ["forget: record removed"])

        # The watch clears this app too; then a forget without a record says so.
        page = self.platform.wait_page(name="demo", loaded=True, after=page)
        mark = shell.mark()
        self.assertEqual(page.invoke("torvi_signin_forget"), (True, False))
        self.assertEqual(self.log_lines(shell, mark)[:1], ["forget: no record"])

    def test_forget_here_signs_out_clears_and_goes_to_the_panel_address(self):
        start = self.platform.demo_url + "&from=start"
        shell, page = self.start_panel(start)
        for stored in (True, False):
            with self.subTest(record=stored):
                if stored:
                    self.store_record(self.signin.sign_in()[1])
                page.eval("document.cookie = 'kept=1; path=/'; localStorage.setItem('kept', '1')")
                mark = shell.mark()
                page.start("return window.__DESKVIEW__.core.invoke('torvi_signin_forget_here', {})")
                panel = self.platform.wait_page(name="demo", loaded=True, after=page)
                self.assertEqual(panel.eval("return location.href"), self.platform.demo_url)
                self.assertEqual(panel.eval("return [document.cookie, localStorage.length]"), ["", 0])
                shell.wait_line("forget: this app clears its cookies now", after=mark)
                self.assertEqual(self.log_lines(shell, mark), [
                    "forget: record removed" if stored else "forget: no record",
                    "forget: this app clears its cookies now"])
                self.assertIsNone(self.stored_text())
                page = panel

        # The watch does not act on the stamp forget_here wrote: the next sign-out elsewhere is acted on
        # once, and the window then shows the start address.
        mark = shell.mark()
        self.sign_out_elsewhere()
        back = self.platform.wait_page(name="demo", loaded=True, after=page)
        self.assertEqual(back.eval("return location.href"), start)
        self.assertEqual(self.log_lines(shell, mark),
                         ["signed out elsewhere: clearing this app's cookies and showing the sign-in wall"])

    def test_busy_while_another_app_holds_the_lock(self):
        shell, page = self.start_panel()
        self.store_record(self.signin.sign_in()[1])
        before = self.stored_text()
        self.hold_lock()
        access, _ = self.signin.sign_in()
        mark = shell.mark()
        for command, args in (("torvi_signin_mint", {"access": access}),
                              ("torvi_signin_share", {"ticket": self.signin.ticket_for()}),
                              ("torvi_signin_forget", {}),
                              ("torvi_signin_forget_here", {})):
            with self.subTest(command):
                self.assertEqual(page.invoke(command, args), (False, "busy"))
        self.assertEqual(self.log_lines(shell, mark), ["mint: busy", "adopt: busy", "forget: busy", "forget: busy"])
        self.assertEqual(self.stored_text(), before)
        self.assertTrue(os.path.exists(self.path("device.lock")))
        self.assertEqual(page.eval("return location.href"), self.platform.demo_url)


if __name__ == "__main__":
    unittest.main()
