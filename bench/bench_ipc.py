"""IPC round trip of a no-op command through deskview's page API and checks, against a bare WebKitGTK
script-message round trip in the same build.

Both programs load the same page from the fake platform, which sends 2000 + 1 calls one after another;
each program timestamps the arrivals natively (steady clock, in its message handler or command) and
prints the median gap between consecutive arrivals, which is one whole round trip (answer, promise
settled in the page, next call, checks, dispatch). Five runs of each, alternating; for each side the
lowest of its five medians is reported: the run least disturbed by whatever else the machine is doing
(other builds and tests move single runs by tens of percent).
"""

import os
import subprocess

import support

CALLS = 2000
RUNS = 5
LIMIT = 1.5
DEADLINE = 300


def run(argv):
    out = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         timeout=DEADLINE).stdout
    for line in out.splitlines():
        if line.startswith("ipc_median_us "):
            return float(line.split()[1])
    raise RuntimeError(f"{os.path.basename(argv[0])} printed no median")


def main(build):
    cert = support.cert(build)
    bare = os.path.join(build, "bench", "bare_webview")
    framework = os.path.join(build, "bench", "deskview_ipc")
    if support.missing("ipc round trip", framework):
        return 0
    with support.platform(build) as platform:
        page = platform.url("/bench/ipc.html")
        bare_runs, framework_runs = [], []
        for _ in range(RUNS):
            bare_runs.append(run([bare, "--trust", cert, "--ipc", str(CALLS), f"{page}?via=bare&n={CALLS}"]))
            framework_runs.append(run([framework, cert, str(CALLS), f"{page}?via=deskview&n={CALLS}"]))
    b, f = min(bare_runs), min(framework_runs)
    print(f"ipc round trip: deskview {f / 1000:.3f} ms vs bare {b / 1000:.3f} ms (median of {CALLS}): "
          f"ratio {f / b:.2f} (limit {LIMIT})")
    return 0


if __name__ == "__main__":
    support.run(main)
