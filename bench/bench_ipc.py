"""IPC round trip of a no-op command through deskview's page API and checks, against a bare WebKitGTK
script-message round trip in the same build.

Both programs load the same page from the fake platform, which sends 2000 + 1 calls one after another;
each program timestamps the arrivals natively (steady clock, in its message handler or command) and
prints the median gap between consecutive arrivals, which is one whole round trip (answer, promise
settled in the page, next call, checks, dispatch). Seven rounds, each one run of either side; the figure
is the median of the rounds' ratios, so that a round disturbed by whatever else the machine is doing
(other builds and tests move single runs by tens of percent) does not decide it.

A second figure: how much the framework program's resident memory grows while its page sends 200,000
calls with a wrong invoke key (after a first 200,000, so that what the run allocates once is not counted).
"""

import os
import statistics
import subprocess

import support

CALLS = 2000
RUNS = 7
LIMIT = 1.5
FORGED = 200_000
FORGED_GOAL_KIB = 1024
DEADLINE = 300


def run(argv, figure="ipc_median_us"):
    out = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         timeout=DEADLINE).stdout
    for line in out.splitlines():
        if line.startswith(figure + " "):
            return float(line.split()[1])
    raise RuntimeError(f"{os.path.basename(argv[0])} printed no {figure}")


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
        growth = run([framework, cert, "2", f"{page}?via=deskview&n=2&forged={FORGED}"], "rss_growth_kib")
    ratio = statistics.median(f / b for b, f in zip(bare_runs, framework_runs))
    b, f = statistics.median(bare_runs), statistics.median(framework_runs)
    print(f"ipc round trip: deskview {f / 1000:.3f} ms vs bare {b / 1000:.3f} ms (median of {CALLS}): "
          f"median ratio of {RUNS} rounds {ratio:.2f} (limit {LIMIT})")
    print(f"forged calls: the framework program grew by {growth / 1024:.2f} MiB over {FORGED} calls with a wrong "
          f"invoke key (goal under {FORGED_GOAL_KIB / 1024:.0f} MiB)")
    return 0


if __name__ == "__main__":
    support.run(main)
