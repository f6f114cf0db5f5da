"""Arguments that only resemble the command-line sign-in flags start the program normally."""

import os
import subprocess
import tempfile
import unittest

from harness import E2ETestCase

ATTRIBUTES = ["service", "ir.torvi.desktop.signin", "username", "shared"]
RECORD = '{"v":1,"user_id":"user-1","refresh_token":"rt-0123456789abcdef","updated_at":1}'


def lookup():
    return subprocess.run(["secret-tool", "lookup", *ATTRIBUTES], stdout=subprocess.PIPE, text=True,
                          timeout=30).stdout


class NearMissFlagsTest(E2ETestCase):
    def test_near_misses_open_the_panel_and_leave_the_shared_sign_in_alone(self):
        subprocess.run(["secret-tool", "store", "--label=shared.ir.torvi.desktop.signin", *ATTRIBUTES],
                       input=RECORD, text=True, check=True, timeout=30)
        shared_dir = tempfile.mkdtemp(prefix="signin-", dir=os.environ["TORVI_SESSION_DIR"])
        last = None
        for arg in ("--TORVI-SIGNOUT", "--torvi-signout=1", "--torvi-signout ", "--torvi-signin-state="):
            with self.subTest(arg=arg):
                shell = self.start_shell(arg, env={"TORVI_SIGNIN_DIR": shared_dir})
                last = self.platform.wait_page(name="demo", after=last)
                shell.stop()
                self.assertNotIn("shared sign-in:", shell.output("stdout"))
                self.assertEqual(lookup(), RECORD)
                self.assertFalse(os.path.exists(os.path.join(shared_dir, "signed-out-at")))


if __name__ == "__main__":
    unittest.main()
