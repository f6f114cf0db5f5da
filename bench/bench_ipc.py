"""IPC round trip of the framework against the bare WebKitGTK script-message round trip, measured side
by side in one program.

The framework program (bench/deskview_ipc) opens one window whose page (tests/e2e/pages/bench/ipc.html)
sends 2000 no-op calls through the framework's page API (web process checks, permission check,
dispatch) and 2000 through a bare script message handler on the same webview, in alternating blocks of
100, one call after another. The program timestamps the arrivals natively (steady clock) and reports,
for each side, the median gap between consecutive arrivals of that side, which is one whole round trip.
Both sides share the processes and the moment, so what the machine does to a run moves both alike; the
figure is the median of seven runs' ratios.

A second figure: how much the framework program's resident memory grows while its page sends 200,000
calls with a wrong invoke key (after a first 200,000, so that what the run allocates once is not counted).
"""

import os
import statistics
import subprocess

import support

CALLS = 2000
RUNS = 7
BLOCK = 100
LIMIT = 1.5
FORGED = 200_000
FORGED_GOAL_KIB = 1024
DEADLINE = 300


def run(argv, *figures):
    out = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         timeout=DEADLINE).stdout
    found = dict(line.split()[:2] for line in out.splitlines() if len(line.split()) >= 2)
    missing = [figure for figure in figures if figure not in found]
    if missing:
        raise RuntimeError(f"{os.path.basename(argv[0])} printed no {', '.join(missing)}")
    return [float(found[figure]) for figure in figures]


def main(build):
    cert = support.cert(build)
    framework = os.path.join(build, "bench", "deskview_ipc")
    if support.missing("ipc round trip", framework):
        return 0
    with support.platform(build) as platform:
        page = platform.url("/bench/ipc.html")
        runs = [run([framework, cert, "0", f"{page}?n={CALLS}&block={BLOCK}"], "ipc_median_us", "bare_median_us")
                for _ in range(RUNS)]
        [growth] = run([framework, cert, "2", f"{page}?n=2&forged={FORGED}"], "rss_growth_kib")
    ratio = statistics.median(f / b for f, b in runs)
    f, b = statistics.median(f for f, _ in runs), statistics.median(b for _, b in runs)
    print(f"ipc round trip: deskview {f / 1000:.3f} ms vs bare {b / 1000:.3f} ms (median of {CALLS}): "
          f"median ratio of {RUNS} runs {ratio:.2f} (limit {LIMIT})")
    print(f"forged calls: the framework program grew by {growth / 1024:.2f} MiB over {FORGED} calls with a wrong "
          f"invoke key (goal under {FORGED_GOAL_KIB / 1024:.0f} MiB)")
    return 0


if __name__ == "__main__":
    support.run(main)
