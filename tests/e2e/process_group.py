"""Processes as /proc shows them, and stopping a program that runs in a process group of its own (the web
and network processes it starts are in that group too)."""

import os
import signal
import subprocess


def pids():
    """Every process id visible here."""
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def stat(pid):
    """(state letter, parent pid, process group) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return fields[0], int(fields[1]), int(fields[2])


def group_members(pgid):
    """Live (not zombie) processes of a process group."""
    return [pid for pid in pids() if (s := stat(pid)) and s[0] != "Z" and s[2] == pgid]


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
