"""One start of kestrune: its own process group, standard input on /dev/null, standard error into
its file, and standard output copied into its file while the driver watches it line by line (a
companion may wait for a line such as "READY ..." and end the application itself). At the time
limit the whole group is killed, and otherwise once the application has ended, or for a launch
that its companion ends, once the companion is done. suite_run.py starts launches and sweeps
what they leave (process_reaping.py).
"""

import os
import subprocess
import threading
import time
from typing import Optional

import process_reaping


class OutputWatch:
    """Standard output as it arrives: copied to `copy`, and kept for judging and for waits."""

    def __init__(self, stream, copy: str) -> None:
        self._stream = stream
        self._copy = open(copy, "wb")
        self._data = bytearray()
        self._lines = set()  # the whole lines so far
        self._partial = b""
        self._ended = False
        self._changed = threading.Condition()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self) -> None:
        try:
            while chunk := os.read(self._stream.fileno(), 65536):
                self._copy.write(chunk)
                self._copy.flush()
                with self._changed:
                    self._data.extend(chunk)
                    *whole, self._partial = (self._partial + chunk).split(b"\n")
                    self._lines.update(line.decode("utf-8", errors="replace") for line in whole)
                    self._changed.notify_all()
        finally:
            with self._changed:
                self._ended = True
                self._changed.notify_all()

    @property
    def ended(self) -> bool:
        """Every writer of the stream is gone."""
        with self._changed:
            return self._ended

    def wait_for_line(self, line: str, deadline: float) -> bool:
        """True once a whole line equal to `line` has arrived; False when the output ended or the
        monotonic `deadline` passed first."""
        with self._changed:
            while line not in self._lines:
                left = deadline - time.monotonic()
                if self._ended or left <= 0:
                    return False
                self._changed.wait(left)
            return True

    def wait_for_prefix(self, prefix: str, stopping):
        """A whole line that begins with `prefix`, once one has arrived; None when the output
        ended or the threading.Event `stopping` was set first (wake() makes the wait look)."""
        with self._changed:
            while True:
                found = next((line for line in self._lines if line.startswith(prefix)), None)
                if found is not None or self._ended or stopping.is_set():
                    return found
                self._changed.wait()

    def wake(self) -> None:
        with self._changed:
            self._changed.notify_all()

    def finish(self, timeout: float) -> bytes:
        """Everything once the stream has ended (every writer is gone)."""
        self._thread.join(timeout)
        self._copy.close()
        self._stream.close()
        with self._changed:
            return bytes(self._data)


class Launched:
    """A running kestrune (or a fake in its place)."""

    def __init__(self, program: str, arguments, environment: dict, cwd: str, stdout_copy: str,
                 stderr_copy: str, account=None) -> None:
        identity = {}
        if account is not None:
            identity = {"user": account.uid, "group": account.gid, "extra_groups": []}
        with open(stderr_copy, "wb") as errors:
            self.process = subprocess.Popen([program, *arguments], env=environment, cwd=cwd,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                            stderr=errors, process_group=0, **identity)
        self.output = OutputWatch(self.process.stdout, stdout_copy)
        self.timed_out = False

    def wait(self, deadline: float, keep_group: bool = False) -> Optional[int]:
        """The exit status (None when a signal ended it); at the monotonic `deadline` the group is
        killed and the launch counts as timed out. Anything left in the group is killed too,
        unless `keep_group` leaves it to clean up after the application until kill_group()."""
        try:
            self.process.wait(timeout=max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.timed_out = True
            self.kill_group()
            self.process.wait()
        if not keep_group:
            self.kill_group()
        status = self.process.returncode
        return None if status < 0 else status

    def kill_group(self) -> None:
        process_reaping.kill_group(self.process.pid)

    def ending_signal(self) -> Optional[int]:
        """The signal that ended the reaped application, None while it runs or after an exit."""
        status = self.process.returncode
        return -status if status is not None and status < 0 else None

    def kill(self, number: int) -> bool:
        """Sends the signal to the application, the driver's own child, while it is not reaped,
        and reaps it; False when it had already ended."""
        if self.process.poll() is not None:
            return False
        self.process.send_signal(number)
        self.process.wait()
        return True
