"""What the benchmark scripts share: the end-to-end helpers on the import path, the fake platform with
the build's loopback certificate, the check that the compared programs are built, and the entry."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from fake_platform import FakePlatform  # noqa: E402


def cert(build):
    return os.path.join(build, "loopback", "cert.pem")


def platform(build):
    """The fake platform serving with the build's loopback certificate (a context manager)."""
    return FakePlatform(cert(build), os.path.join(build, "loopback", "key.pem"))


def missing(measure, *programs):
    """True, after printing that the measure is skipped, when one of the programs is not built."""
    for path in programs:
        if not os.path.exists(path):
            print(f"{measure}: skipped ({os.path.basename(path)} not built)")
            return True
    return False


def run(main):
    """Exits with what main(build folder) returns; the folder is the first argument."""
    sys.exit(main(os.path.abspath(sys.argv[1])))
