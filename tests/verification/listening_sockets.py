"""The TCP listeners of this network namespace, read from /proc/net/tcp and /proc/net/tcp6: the
addresses on which something listens at a port. scripts/setup installs no socket statistics
tool, and the tables say exactly which address each listener bound.
"""

import socket
import sys

TABLES = (("/proc/net/tcp", socket.AF_INET), ("/proc/net/tcp6", socket.AF_INET6))
LISTEN = "0A"  # the kernel's TCP_LISTEN state, in hexadecimal


def address_text(hexadecimal: str, family: int) -> str:
    """An address of a table as inet_ntop writes it. The kernel prints it as 32-bit words, each
    in this machine's byte order."""
    raw = bytes.fromhex(hexadecimal)
    if sys.byteorder == "little":
        raw = b"".join(raw[at:at + 4][::-1] for at in range(0, len(raw), 4))
    return socket.inet_ntop(family, raw)


def table_listeners(text: str, family: int, port: int) -> set:
    """The addresses of the table `text` that listen at `port`."""
    found = set()
    for line in text.splitlines()[1:]:
        fields = line.split()
        if len(fields) < 4 or fields[3] != LISTEN:
            continue
        address, at = fields[1].rsplit(":", 1)
        if int(at, 16) == port:
            found.add(address_text(address, family))
    return found


def listening_addresses(port: int, tables=TABLES) -> set:
    """The addresses, of both families, on which something listens at TCP `port`. A table that
    is missing (no IPv6 in the kernel) holds no listener."""
    found = set()
    for path, family in tables:
        try:
            with open(path, encoding="ascii") as table:
                text = table.read()
        except FileNotFoundError:
            continue
        found |= table_listeners(text, family, port)
    return found
