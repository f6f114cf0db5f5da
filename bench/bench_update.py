"""Self-update throughput: a 64 MiB installer sent in 1 MiB Base64 pieces to the shell, against the same
pieces sent in the same run to the framework test program's command that only takes `data` and answers
its length (same page API, permission check and argument taking). Prints the ratio of the two
throughputs; the shell should reach at least 0.85 of the bare command's."""

import os
import shutil
import statistics
import subprocess
import tempfile

import support
from fake_platform import html_page
from process_group import stop_group

SIZE = 64 << 20
PIECE = 1 << 20
ROUNDS = 5
TARGET = 0.85

# Prepares the pieces once (outside the timing), then sends them one after another; gives MiB/s of
# each round.
SEND = r"""
const api = window.__DESKVIEW__;
const size = %(size)d, piece = %(piece)d;
if (!window.__bench_pieces) {
  const data = new Uint8Array(size);
  for (let i = 0; i < size; i += 65536) crypto.getRandomValues(data.subarray(i, i + 65536));
  const pieces = [];
  for (let at = 0; at < size; at += piece) {
    let s = "";
    const part = data.subarray(at, at + piece);
    for (let i = 0; i < part.length; i += 0x8000) s += String.fromCharCode.apply(null, part.subarray(i, i + 0x8000));
    pieces.push(btoa(s));
  }
  window.__bench_pieces = pieces;
}
const pieces = window.__bench_pieces;
const start = performance.now();
%(begin)s
for (const data of pieces) await api.core.invoke(%(command)s, {data});
return (size / 1048576) / ((performance.now() - start) / 1000);
"""


def one_round(page, command, begin=""):
    code = SEND % {"size": SIZE, "piece": PIECE, "command": '"%s"' % command, "begin": begin}
    return page.eval(code, timeout=300)


def main(build):
    shell_path = os.path.join(build, "src", "torvi-morvane-loopback")
    testapp_path = os.path.join(build, "tests", "e2e", "testapp", "deskview_testapp")
    if support.missing("self-update pieces", shell_path, testapp_path):
        return 0

    work = tempfile.mkdtemp(prefix="bench-update-")
    platform = support.platform(build).start()
    platform.add_page("/bench/length", html_page("<p>bench</p>", name="bench-length"))
    env = dict(os.environ, TMPDIR=work, HOME=work)
    procs = []
    try:
        testapp = subprocess.Popen([testapp_path, "--url", platform.url("/bench/length")], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        procs.append(testapp)
        bare_page = platform.wait_page(name="bench-length", loaded=True, timeout=60)
        shell = subprocess.Popen([shell_path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        procs.append(shell)
        shell_page = platform.wait_page(name="demo", loaded=True, timeout=60)

        begin = ('await api.core.invoke("torvi_update_begin", {filename: "bench.deb", total: size});')
        bare, update = [], []
        for _ in range(ROUNDS):  # interleaved, so that both see the same machine load
            bare.append(one_round(bare_page, "test_length"))
            update.append(one_round(shell_page, "torvi_update_chunk", begin))
    finally:
        for proc in reversed(procs):
            stop_group(proc)
        platform.stop()
        shutil.rmtree(work, ignore_errors=True)

    u, b = statistics.median(update), statistics.median(bare)
    print(f"self-update pieces: 64 MiB in 1 MiB pieces: torvi_update_chunk {u:.0f} MiB/s vs bare command "
          f"{b:.0f} MiB/s (median of {ROUNDS}): ratio {u / b:.2f} (target at least {TARGET})")
    return 0


if __name__ == "__main__":
    support.run(main)
