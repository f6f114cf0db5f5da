"""Counts the reads of the signed-out stamp (opens of "signed-out-at" closed without writing), through
inotify, so that a test can wait until the sign-out watch has looked at the stamp instead of sleeping; and
notes when the stamp was written (a file renamed onto its name, as the apps write it, or the file closed
after writing), for the benchmark."""

import ctypes
import os
import select
import struct
import threading
import time

IN_CLOSE_WRITE = 0x08
IN_CLOSE_NOWRITE = 0x10
IN_MOVED_TO = 0x80
_EVENT = struct.Struct("iIII")
_libc = ctypes.CDLL(None, use_errno=True)


class StampReads:
    def __init__(self, directory, name="signed-out-at"):
        self.name = name.encode()
        self.fd = _libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or _libc.inotify_add_watch(self.fd, os.fsencode(directory),
                                                            IN_CLOSE_NOWRITE | IN_CLOSE_WRITE | IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify on " + directory)
        self.count = 0
        self.read_times = []   # time.monotonic() of each read
        self.write_times = []  # time.monotonic() of each write
        self.cond = threading.Condition()
        self.closed = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while not self.closed:
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if not ready:
                continue
            try:
                data = os.read(self.fd, 4096)
            except BlockingIOError:
                continue
            now = time.monotonic()
            at = 0
            while at + _EVENT.size <= len(data):
                _, mask, _, length = _EVENT.unpack_from(data, at)
                name = data[at + _EVENT.size:at + _EVENT.size + length].rstrip(b"\0")
                at += _EVENT.size + length
                if name != self.name:
                    continue
                with self.cond:
                    if mask & IN_CLOSE_NOWRITE:
                        self.count += 1
                        self.read_times.append(now)
                    if mask & (IN_CLOSE_WRITE | IN_MOVED_TO):
                        self.write_times.append(now)
                    self.cond.notify_all()

    def mark(self):
        with self.cond:
            return self.count

    def wait(self, reads, after, timeout=30.0):
        """Waits until the stamp has been read `reads` times since mark `after`."""
        end = time.monotonic() + timeout
        with self.cond:
            if not self.cond.wait_for(lambda: self.count - after >= reads, max(0.0, end - time.monotonic())):
                raise TimeoutError(f"the stamp was read {self.count - after} of {reads} times within {timeout} s")

    def wait_write(self, after, timeout=30.0):
        """The time of the first write after the `after`-th one."""
        with self.cond:
            if not self.cond.wait_for(lambda: len(self.write_times) > after, timeout):
                raise TimeoutError(f"the stamp was not written within {timeout} s")
            return self.write_times[after]

    def writes(self):
        with self.cond:
            return len(self.write_times)

    def close(self):
        self.closed = True
        self.thread.join(5)
        os.close(self.fd)
