"""Start-up to the first finished load of the demo page, and resident memory after that load: the
loopback shell against the bare program (one GTK window with one WebKitGTK webview, bench/bare_webview)
loading the same page.

Each run starts the program with a fresh HOME and XDG folders and measures from the start of the process
to the moment the fake platform hears of the page's load event (both programs load the same page with
the same control script, so that delay is the same on both sides). Resident memory is summed over the
program and every process it started (the web and network processes), read at that moment: the Rss of
each (/proc/PID/smaps_rollup; the WebKit libraries that three processes map count three times, on both
sides alike), and beside it the private part alone (Private_Clean + Private_Dirty), which does not move
with what other programs on the machine share.
Ten runs of each, alternating; medians reported.
"""

import os
import shutil
import statistics
import subprocess
import tempfile
import time

import support
from process_group import pids, stat, stop_group

RUNS = 10
LIMIT = 1.1
DEADLINE = 60


def descendants(root):
    children = {}
    for pid in pids():
        s = stat(pid)
        if s:
            children.setdefault(s[1], []).append(pid)
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def memory_kib(pids):
    """(summed Rss, summed private memory) in KiB."""
    rss = private = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    key, _, value = line.partition(":")
                    if key == "Rss":
                        rss += int(value.split()[0])
                    elif key in ("Private_Clean", "Private_Dirty"):
                        private += int(value.split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return rss, private


def one_run(platform, argv, page_name):
    home = tempfile.mkdtemp(prefix="bench-home-", dir=os.environ.get("TORVI_SESSION_DIR"))
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_CONFIG_HOME=os.path.join(home, "config"))
    last = max(platform.pages, default=0)
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        with platform.cond:
            page = platform.cond.wait_for(
                lambda: next((p for n, p in platform.pages.items() if n > last and p.name == page_name
                              and p.loaded), None), DEADLINE)
            if page is None:
                raise RuntimeError(f"{os.path.basename(argv[0])}: the page did not load within {DEADLINE} s")
            memory = memory_kib(descendants(proc.pid))
        return page.loaded_at - start, memory
    finally:
        stop_group(proc)
        shutil.rmtree(home, ignore_errors=True)


def main(build):
    shell = os.path.join(build, "src", "torvi-morvane-loopback")
    bare = os.path.join(build, "bench", "bare_webview")
    cert = support.cert(build)
    if support.missing("start-up and memory", shell):
        return 0
    with support.platform(build) as platform:
        shell_runs, bare_runs = [], []
        for _ in range(RUNS):
            shell_runs.append(one_run(platform, [shell], "demo"))
            bare_runs.append(one_run(platform, [bare, "--trust", cert, platform.demo_url], "demo"))
    st, bt = (statistics.median(r[0] for r in runs) for runs in (shell_runs, bare_runs))
    sm, bm = (statistics.median(r[1][0] for r in runs) for runs in (shell_runs, bare_runs))
    sp, bp = (statistics.median(r[1][1] for r in runs) for runs in (shell_runs, bare_runs))
    print(f"start-up to loaded: shell {st * 1000:.0f} ms vs bare {bt * 1000:.0f} ms (median of {RUNS}): "
          f"ratio {st / bt:.2f} (limit {LIMIT})")
    print(f"resident memory after load: shell {sm / 1024:.1f} MiB vs bare {bm / 1024:.1f} MiB "
          f"(median of {RUNS}): ratio {sm / bm:.2f} (limit {LIMIT}); private part {sp / 1024:.1f} vs "
          f"{bp / 1024:.1f} MiB: ratio {sp / bp:.2f}")
    return 0


if __name__ == "__main__":
    support.run(main)
