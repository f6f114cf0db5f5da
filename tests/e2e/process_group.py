"""Stopping a program that runs in a process group of its own (the web and network processes it starts
are in that group too)."""

import os
import signal
import subprocess


def stop_group(proc, grace=5):
    """SIGTERM to the group, SIGKILL when the leader is still there after the grace time, then SIGKILL
    to whatever the leader left in its group; waits for the leader."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            break
        try:
            proc.wait(grace)
            break
        except subprocess.TimeoutExpired:
            continue
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()
