"""Process time of the command-line state mode against secret-tool reading the same entry.

Inside the session's keyring, one valid shared record is stored; then `torvi-morvane-loopback
--torvi-signin-state` and `secret-tool lookup service ir.torvi.desktop.signin username shared` run 30
times each, alternating, each timed from its start to its exit. The medians are reported.
"""

import os
import statistics
import subprocess
import time

import support

RUNS = 30
LIMIT = 1.2
ATTRIBUTES = ["service", "ir.torvi.desktop.signin", "username", "shared"]
RECORD = '{"v":1,"user_id":"bench-user","refresh_token":"rt-0123456789abcdef","updated_at":1700000000000}'


def timed(argv, expected):
    start = time.perf_counter()
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=60)
    elapsed = time.perf_counter() - start
    if done.returncode != 0 or done.stdout != expected:
        raise RuntimeError(f"{os.path.basename(argv[0])} answered {done.returncode} {done.stdout!r}")
    return elapsed


def main(build):
    program = os.path.join(build, "src", "torvi-morvane-loopback")
    if support.missing("signin state", program):
        return 0
    subprocess.run(["secret-tool", "store", "--label=shared.ir.torvi.desktop.signin", *ATTRIBUTES],
                   input=RECORD, text=True, check=True)
    ours, theirs = [], []
    for _ in range(RUNS):
        ours.append(timed([program, "--torvi-signin-state"], "shared sign-in: signed in\n"))
        theirs.append(timed(["secret-tool", "lookup", *ATTRIBUTES], RECORD))
    o, t = statistics.median(ours), statistics.median(theirs)
    print(f"signin state: torvi-morvane-loopback {o * 1000:.1f} ms vs secret-tool {t * 1000:.1f} ms "
          f"(median of {RUNS}): ratio {o / t:.2f} (limit {LIMIT})")
    return 0


if __name__ == "__main__":
    support.run(main)
