"""Pieces of the python3-asyncssh servers that tests start: single DES registered as a cipher,
keyboard-interactive rounds, and an SFTP server on this machine's own files that paces reads and
writes while marker files exist, cuts a connection once a "drop" marker is newer than it,
carries out nothing a connection queued once that connection has ended, and notes each session's
start and end in the control folder's "sftp-sessions". The helpers' test server
(tests/helpers/fixtures/asyncssh_server.py) and the verification driver's fixture server
(tests/verification/fixtures/ssh_fixture_server.py) import it.
"""

import asyncio
import inspect
import os
import threading
import time
import warnings

warnings.filterwarnings("ignore")  # python3-cryptography's notes on Blowfish, CAST5 and SEED

import asyncssh  # noqa: E402
from asyncssh.encryption import (BasicEncryption, get_encryption_algs,  # noqa: E402
                                 register_encryption_alg)

READS, WRITES = "reads", "writes"
SESSIONS = "sftp-sessions"  # in the control folder: "+" per session started, "-" per one ended


def register_single_des() -> None:
    """asyncssh knows the cipher but offers no single DES of its own."""
    if b"des-cbc" not in get_encryption_algs():
        register_encryption_alg(b"des-cbc", BasicEncryption, "des-cbc", False)


class KbdintRounds:
    """Keyboard-interactive rounds, one sequence per login attempt: each round is a challenge
    (name, instruction, language, [(prompt, echo)]) and the answers that pass it. A wrong answer
    ends the attempt; passing the last round logs in."""

    def __init__(self, rounds) -> None:
        self.rounds = list(rounds)
        self.at = 0

    def first(self):
        self.at = 0
        return self.rounds[0][0]

    def answer(self, responses):
        """False, True for the last round passed, or the next challenge."""
        if self.at >= len(self.rounds) or list(responses) != list(self.rounds[self.at][1]):
            self.at = len(self.rounds)
            return False
        self.at += 1
        return True if self.at == len(self.rounds) else self.rounds[self.at][0]


class FixedPause:
    """A pause before every paced request."""

    def __init__(self, seconds: float) -> None:
        self.seconds = seconds

    def delay(self, transfer, size: int) -> float:
        return self.seconds


class ByteRate:
    """At least `free` bytes of a file go unpaced, then about `rate` bytes a second."""

    def __init__(self, free: int, rate: int) -> None:
        self.free, self.rate = free, rate

    def delay(self, transfer, size: int) -> float:
        now = time.monotonic()
        if transfer.paced_since is None:
            transfer.paced_since, transfer.paced_bytes = now, 0
        transfer.paced_bytes += size
        due = transfer.paced_since + max(0, transfer.paced_bytes - self.free) / self.rate
        return max(0.0, due - now)


class Transfer:
    """One open file: its size when it was opened and what the pacing has let through."""

    def __init__(self, size: int) -> None:
        self.size = size
        self.paced_since = None
        self.paced_bytes = 0


def file_size(file_obj) -> int:
    try:
        return os.fstat(file_obj.fileno()).st_size
    except OSError:
        return 0


async def in_thread(function, *arguments):
    """`function` on a daemon thread of its own, so a call that never returns (an open of a FIFO
    without a writer) stalls only the connection that awaits it, and never the server's exit."""
    loop = asyncio.get_running_loop()
    settled = loop.create_future()

    def settle(result, error) -> None:
        if settled.done():  # the connection went away while the call ran
            if error is None and hasattr(result, "close"):
                result.close()
        elif error is None:
            settled.set_result(result)
        else:
            settled.set_exception(error)

    def body() -> None:
        try:
            result, error = function(*arguments), None
        except BaseException as raised:  # handed to the awaiting connection
            result, error = None, raised
        loop.call_soon_threadsafe(settle, result, error)

    threading.Thread(target=body, daemon=True).start()
    return await settled


async def settled(result):
    return await result if inspect.isawaitable(result) else result


# The requests that change files, which a connection that has ended must not carry out.
CHANGING = ("setstat", "fsetstat", "remove", "rename", "posix_rename", "mkdir", "rmdir",
            "symlink", "link", "fsync")


class PacedSftp(asyncssh.SFTPServer):
    """The machine's own files, at the same absolute paths and under names taken as bytes. While
    a marker of `markers` exists in `control`, what it names (READS, WRITES) waits as `pacer`
    says; reads of files larger than `large_reads` are always paced. A session older than the
    marker "drop" is cut at its next read or write. Opens run on a thread of their own. A session
    appends "+" to SESSIONS as it starts and "-" once it has carried out its last request, so a
    client can tell when nothing it sent is still to change a file."""

    control = "."
    markers = {"pace": (READS, WRITES)}
    pacer = FixedPause(0.02)
    large_reads = None

    def __init__(self, chan) -> None:
        super().__init__(chan)
        self.started = time.time_ns()
        self.cut = False
        self.transfers = {}
        self.note_session("+")

    def note_session(self, event: str) -> None:
        with open(os.path.join(self.control, SESSIONS), "a", encoding="ascii") as sessions:
            sessions.write(event)

    def exit(self) -> None:
        # Called once the session's received requests have all been handled, in order.
        super().exit()
        self.note_session("-")

    def ended(self) -> bool:
        # asyncssh drops its transport the moment the socket goes, while the requests already
        # received still wait in the channel's buffer.
        return self.cut or self.connection._transport is None

    def refuse_when_ended(self) -> None:
        if self.ended():
            raise asyncssh.SFTPConnectionLost("the connection has ended")

    def dropped(self) -> bool:
        try:
            return os.stat(os.path.join(self.control, "drop")).st_mtime_ns >= self.started
        except FileNotFoundError:
            return False

    def check_connection(self) -> None:
        """Refuses a request of a connection that has ended, and cuts one that "drop" names."""
        self.refuse_when_ended()
        if self.dropped():
            self.cut = True
            self.channel.get_connection().abort()
            raise asyncssh.SFTPConnectionLost("connection dropped")

    def paced(self, direction: str, transfer) -> bool:
        if direction == READS and self.large_reads is not None and transfer.size > self.large_reads:
            return True
        return any(direction in what and os.path.exists(os.path.join(self.control, name))
                   for name, what in self.markers.items())

    async def pass_gate(self, direction: str, file_obj, size: int) -> None:
        """Waits as the pacing asks; the connection is checked before and after the wait."""
        self.check_connection()
        transfer = self.transfers.setdefault(file_obj, Transfer(file_size(file_obj)))
        if self.paced(direction, transfer):
            await asyncio.sleep(self.pacer.delay(transfer, size))
            self.check_connection()
        else:
            transfer.paced_since = None

    async def open(self, path, pflags, attrs):
        self.refuse_when_ended()
        file_obj = await in_thread(super().open, path, pflags, attrs)
        self.transfers[file_obj] = Transfer(file_size(file_obj))
        return file_obj

    async def read(self, file_obj, offset, size):
        await self.pass_gate(READS, file_obj, size)
        return super().read(file_obj, offset, size)

    async def write(self, file_obj, offset, data):
        await self.pass_gate(WRITES, file_obj, len(data))
        return super().write(file_obj, offset, data)

    def close(self, file_obj):
        self.transfers.pop(file_obj, None)
        return super().close(file_obj)


def refusing_when_ended(name: str):
    async def method(self, *arguments):
        self.refuse_when_ended()
        return await settled(getattr(asyncssh.SFTPServer, name)(self, *arguments))

    method.__name__ = name
    return method


for _name in CHANGING:
    setattr(PacedSftp, _name, refusing_when_ended(_name))
