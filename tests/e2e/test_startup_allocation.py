"""Start-up: the program file's own allocation functions serve the whole process, so that a failed
allocation anywhere writes its line and aborts."""

import glob
import os
import re
import unittest

from harness import E2ETestCase, loopback_shell

BINDING = re.compile(r"binding file (\S+) \[\d+\] to (\S+) \[\d+\]: normal symbol `(_Znwm|_Znam)'")


class AllocationFunctionsTest(E2ETestCase):
    start_platform = False

    def test_operator_new_of_every_library_is_the_program_files(self):
        # The dynamic loader reports which definition each object's operator new bound to. Without a
        # display the program stops right after it has loaded its window module.
        log = os.path.join(self.home, "bindings")
        self.run_program([loopback_shell()], env={"DISPLAY": None, "LD_DEBUG": "bindings", "LD_DEBUG_OUTPUT": log})
        targets = {}
        for name in glob.glob(log + ".*"):
            with open(name, errors="replace") as f:
                for match in filter(None, map(BINDING.search, f)):
                    targets.setdefault(os.path.basename(match[1]), set()).add(os.path.realpath(match[2]))
        # WebKit's bindings show that the window module was loaded.
        self.assertTrue({"libstdc++.so.6", "libwebkit2gtk-4.1.so.0"} <= targets.keys(), targets)
        self.assertEqual(set().union(*targets.values()), {os.path.realpath(loopback_shell())})


if __name__ == "__main__":
    unittest.main()
