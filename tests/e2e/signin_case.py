"""Shared set-up of the sign-in tests: a shared directory of the test's own, the platform's sign-in service,
the keyring record, and the check, after every test, that no output of any program carries a token, a
ticket or the user id."""

import json
import os
import subprocess
import time
import unittest

from harness import E2ETestCase, loopback_shell
from signin_platform import USER_ID, SigninService
from stamp_reads import StampReads

SERVICE = "ir.torvi.desktop.signin"
LOG = "[torvi-signin] "
SESSION_NEXT = "%2Fapp%2Fmorvane%3Fstandalone%3D1%26sv%3D1.0.0.2"


class SigninCase(E2ETestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if not os.path.exists(loopback_shell()):
            raise unittest.SkipTest(f"the loopback shell is not built: {loopback_shell()}")

    def setUp(self):
        # Registered first, so it runs last: after every program has stopped and said all it had to say.
        self.addCleanup(self._no_secret_in_any_output)
        super().setUp()
        self.signin = SigninService(self.platform)
        self.dir = os.path.join(self.home, "signin")
        self.env["TORVI_SIGNIN_DIR"] = self.dir
        self.extra_secrets = set()
        self.vault_clear()

    def _no_secret_in_any_output(self):
        secrets = self.signin.secrets_handed_out() | self.extra_secrets | {USER_ID}
        for program in self.programs:
            for stream in ("stdout", "stderr"):
                text = program.output(stream)
                for secret in secrets:
                    self.assertNotIn(secret, text, f"{stream} of {program.argv} carries a secret")

    def secret(self, value):
        """A token or ticket a test makes up: it must not show in any output either."""
        self.extra_secrets.add(value)
        return value

    # --- the keyring ------------------------------------------------------------------------------------

    def _secret_tool(self, *args, stdin=None):
        return subprocess.run(["secret-tool", *args], input=stdin, env=self.env, capture_output=True,
                              text=True, timeout=30)

    def vault_store_text(self, text):
        done = self._secret_tool("store", "--label=shared." + SERVICE, "service", SERVICE, "username", "shared",
                                 stdin=text)
        self.assertEqual(done.returncode, 0, done.stderr)

    def store_record(self, refresh_token, user_id=USER_ID):
        self.extra_secrets.add(refresh_token)
        self.vault_store_text(json.dumps({"v": 1, "user_id": user_id, "refresh_token": refresh_token,
                                          "updated_at": 1}, separators=(",", ":")))

    def stored_text(self):
        done = self._secret_tool("lookup", "service", SERVICE, "username", "shared")
        return done.stdout if done.returncode == 0 and done.stdout else None

    def stored_record(self):
        text = self.stored_text()
        return json.loads(text) if text is not None else None

    def vault_clear(self):
        self._secret_tool("clear", "service", SERVICE, "username", "shared")

    # --- the shared directory ---------------------------------------------------------------------------

    def path(self, name):
        return os.path.join(self.dir, name)

    def stamp(self):
        try:
            with open(self.path("signed-out-at")) as f:
                return int(f.read().strip())
        except (OSError, ValueError):
            return 0

    def watch_stamp_reads(self):
        """Counts the reads of the stamp from now on (see stamp_reads.py); makes the shared directory."""
        os.makedirs(self.dir, mode=0o700, exist_ok=True)
        reads = StampReads(self.dir)
        self.addCleanup(reads.close)
        return reads

    def hold_lock(self):
        """A fresh device.lock as another app holding it would leave."""
        os.makedirs(self.dir, exist_ok=True)
        with open(self.path("device.lock"), "w") as f:
            f.write("another app")

    # --- programs ---------------------------------------------------------------------------------------

    def start_panel(self, *args, env=None):
        """The shell, once its panel page has loaded: (shell, page)."""
        last = self.latest_page()
        shell = self.start_shell(*args, env=env)
        return shell, self.platform.wait_page(name="demo", loaded=True, after=last)

    def latest_page(self):
        """The page registered last (of an earlier shell, say), for wait_page(after=...)."""
        with self.platform.cond:
            return self.platform.pages[max(self.platform.pages)] if self.platform.pages else None

    def sign_out_elsewhere(self):
        """Another process signs out everywhere; gives the time the stamp was written."""
        code, out, err = self.run_program([loopback_shell(), "--torvi-signout"])
        self.assertEqual(code, 0, err)
        return time.monotonic()

    def log_lines(self, shell, after=0):
        """The sign-in log texts of the shell's stderr, from line index `after` on."""
        lines = shell.output().splitlines()[after:]
        return [line[len(LOG):] for line in lines if line.startswith(LOG)]
