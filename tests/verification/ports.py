"""The port registry: the one way the driver picks a fixed port (for a server that cannot report a
port-0 bind, or a port the application binds later). Ports lie from 20000 up to the low end of
the ephemeral range, so neither a port-0 bind nor an outgoing source port takes them. Each is
reserved under an flock, as one file per port in a folder private to this user that names the
owner's pid and start time; a dead owner's entry is reclaimed. A port is bind-tested before it is
handed out and its file removed at release, so parallel drivers never share one.
"""

import fcntl
import os
import random
import socket
import stat

LOWEST = 20000
EPHEMERAL_RANGE = "/proc/sys/net/ipv4/ip_local_port_range"
REGISTRY_PREFIX = "/tmp/kv-ports-"  # and the user's uid
LOCK_NAME = "lock"


class PortError(Exception):
    pass


def ephemeral_low(path: str = EPHEMERAL_RANGE) -> int:
    with open(path, encoding="ascii") as text:
        return int(text.read().split()[0])


def candidates(low: int) -> range:
    """The ports below an ephemeral range that begins at `low`."""
    if low <= LOWEST:
        raise PortError(f"the ephemeral range begins at {low}, leaving no port from {LOWEST}")
    return range(LOWEST, low)


def start_time(pid: int):
    """The start time of process `pid` in clock ticks, or None when there is no such process; with
    the pid it names one process, even after the pid is reused."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat_file:
            # The name in parentheses may hold spaces and parentheses: read after the last one.
            return int(stat_file.read().rsplit(b")", 1)[1].split()[19])
    except (OSError, IndexError, ValueError):
        return None


def owner_text(pid: int) -> str:
    return f"{pid} {start_time(pid)}\n"


def owner_alive(text: str) -> bool:
    fields = text.split()
    if len(fields) != 2 or not fields[0].isdigit():
        return False  # a file its writer never finished
    return str(start_time(int(fields[0]))) == fields[1]


def bindable(port: int) -> bool:
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def private_folder(path: str) -> str:
    """`path` as a folder of this user's alone, made when missing; refused when anything else
    stands there."""
    try:
        os.mkdir(path, 0o700)
    except FileExistsError:
        pass
    found = os.lstat(path)
    if not stat.S_ISDIR(found.st_mode) or found.st_uid != os.geteuid() \
            or found.st_mode & 0o077:
        raise PortError(f"{path} is not a folder private to this user")
    return path


class Reservation:
    """One reserved port, held until release()."""

    def __init__(self, registry: "PortRegistry", port: int) -> None:
        self.registry = registry
        self.port = port

    def release(self) -> None:
        self.registry.release(self.port)


class PortRegistry:
    """The registry in `folder` (this user's shared one by default) over `ports` (those below the
    ephemeral range by default); the owner of what it reserves is this process."""

    def __init__(self, folder: str = None, ports=None) -> None:
        self.folder = private_folder(folder or REGISTRY_PREFIX + str(os.geteuid()))
        self.ports = candidates(ephemeral_low()) if ports is None else ports

    def entry(self, port: int) -> str:
        return os.path.join(self.folder, str(port))

    def locked(self):
        """The registry's lock, held until the answer is closed."""
        descriptor = os.open(os.path.join(self.folder, LOCK_NAME),
                             os.O_RDWR | os.O_CREAT | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        lock = os.fdopen(descriptor, "r+b")
        fcntl.flock(lock, fcntl.LOCK_EX)
        return lock

    def read_entry(self, port: int):
        try:
            with open(self.entry(port), encoding="ascii", errors="replace") as text:
                return text.read()
        except FileNotFoundError:
            return None

    def claim(self, port: int) -> bool:
        """Takes `port` when no live owner holds it and it binds; under the lock."""
        held = self.read_entry(port)
        if held is not None and owner_alive(held):
            return False
        if not bindable(port):
            return False
        if held is not None:
            os.remove(self.entry(port))
        descriptor = os.open(self.entry(port),
                             os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
        with os.fdopen(descriptor, "w", encoding="ascii") as out:
            out.write(owner_text(os.getpid()))
        return True

    def reserve(self) -> Reservation:
        """A port of this process's own until its release; raises PortError when none is free."""
        ports = list(self.ports)
        first = random.randrange(len(ports)) if ports else 0
        with self.locked():
            for port in ports[first:] + ports[:first]:
                if self.claim(port):
                    return Reservation(self, port)
        raise PortError(f"no free port among the {len(ports)} from {LOWEST}")

    def release(self, port: int) -> None:
        """Removes the entry of `port` when this process holds it."""
        with self.locked():
            if self.read_entry(port) == owner_text(os.getpid()):
                os.remove(self.entry(port))


def reserve() -> Reservation:
    """A port from this user's registry."""
    return PortRegistry().reserve()
