"""The cases of the forwarding self-tests, as the driver probes them, and the probes. A case names
the rule's kind, where its listeners must bind and which listening port of the "forwarding"
fixture it uses. Its probe reads the listeners of the port from the kernel's tables and requires
exactly the addresses the bind names (a loopback bind that also took every interface is a
fault); then it connects through each family's loopback address, for a dynamic rule with a SOCKS5
CONNECT to the destination, and requires the destination's echo of a line of its own. The probes
connect only to the fixture's ports and to the destination service the peer runs.
"""

import ipaddress
import secrets
import socket
import struct
from dataclasses import dataclass

import listening_sockets

LOCAL, DYNAMIC, REMOTE = "local", "dynamic", "remote"
# The lines the destination service answers begin with this, so a probe knows it reached it.
ECHO_PREFIX = b"kestrune forwarding destination: "
LINE_LIMIT = 4096  # bytes of one echoed line
PROBE_LIMIT = 3.0  # seconds for each connect, handshake and echo
LOOPBACK = {socket.AF_INET: "127.0.0.1", socket.AF_INET6: "::1"}

BOTH_LOOPBACK = frozenset({"127.0.0.1", "::1"})
BOTH_EVERYWHERE = frozenset({"0.0.0.0", "::"})


def address_family(address: str) -> int:
    return socket.AF_INET6 if ipaddress.ip_address(address).version == 6 else socket.AF_INET


@dataclass(frozen=True)
class Case:
    label: str
    kind: str  # LOCAL, DYNAMIC or REMOTE
    listening: frozenset  # the addresses its listeners bind, nothing more
    port_index: int  # into the fixture's listening ports

    def families(self) -> list:
        """The address families of its listeners, IPv4 first."""
        return sorted({address_family(address) for address in self.listening})


# The both-family self-test, in its order; each case has its own port.
BOTH_CASES = tuple(Case(label, kind, listening, index) for index, (label, kind, listening) in
                   enumerate((("local-loop", LOCAL, BOTH_LOOPBACK),
                              ("local-all", LOCAL, BOTH_EVERYWHERE),
                              ("socks-loop", DYNAMIC, BOTH_LOOPBACK),
                              ("socks-all", DYNAMIC, BOTH_EVERYWHERE),
                              ("remote-loop", REMOTE, BOTH_LOOPBACK),
                              ("remote-all", REMOTE, BOTH_EVERYWHERE))))
# The one case whose forward the server may refuse; its "-ready" marker then says so.
REFUSABLE = "remote-all"

# The gateway self-test's cases, one local rule on the fixture's one port.
GATEWAY_IPV4 = (Case("loopback", LOCAL, frozenset({"127.0.0.1"}), 0),
                Case("gateway", LOCAL, frozenset({"0.0.0.0"}), 0))
GATEWAY_IPV6 = (Case("loopback6", LOCAL, frozenset({"::1"}), 0),
                Case("gateway6", LOCAL, frozenset({"::"}), 0))
GATEWAY_IPV6_VARIABLE = "APP_GATEWAY_IPV6"
GATEWAY_IPV6_ONLY_VARIABLE = "APP_GATEWAY_IPV6_ONLY"


def gateway_cases(environment: dict) -> tuple:
    """The gateway cases the application runs with the row's `environment`: the IPv6 ones only
    when asked for, and then the IPv4 ones dropped when only IPv6 is asked for."""
    cases = GATEWAY_IPV4
    if environment.get(GATEWAY_IPV6_VARIABLE) == "1":
        cases += GATEWAY_IPV6
    if environment.get(GATEWAY_IPV6_ONLY_VARIABLE) == "1":
        cases = tuple(case for case in cases if case in GATEWAY_IPV6)
    return cases


class ProbeFault(Exception):
    pass


def read_exactly(connection: socket.socket, count: int, what: str) -> bytes:
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            raise ProbeFault(f"{what} ended after {data!r}")
        data += chunk
    return data


def read_line(connection: socket.socket, what: str) -> bytes:
    data = b""
    while not data.endswith(b"\n"):
        if len(data) >= LINE_LIMIT:
            raise ProbeFault(f"{what} sent {LINE_LIMIT} bytes without a line feed")
        chunk = connection.recv(LINE_LIMIT - len(data))
        if not chunk:
            raise ProbeFault(f"{what} ended after {data!r}")
        data += chunk
    return data


def echoed(connection: socket.socket, line: bytes, what: str) -> None:
    """`line` sent, and its echo by the destination service required."""
    connection.sendall(line)
    answer = read_line(connection, what)
    if answer != ECHO_PREFIX + line:
        raise ProbeFault(f"{what} answered {answer!r}, not the destination's echo")


def socks_connect(connection: socket.socket, destination_port: int, what: str) -> None:
    """A SOCKS5 CONNECT, without authentication, to 127.0.0.1 at `destination_port`."""
    connection.sendall(b"\x05\x01\x00")
    chosen = read_exactly(connection, 2, what)
    if chosen != b"\x05\x00":
        raise ProbeFault(f"{what} chose the method {chosen!r}, not no authentication")
    connection.sendall(b"\x05\x01\x00\x01" + socket.inet_aton("127.0.0.1")
                       + struct.pack(">H", destination_port))
    reply = read_exactly(connection, 4, what)
    if reply[:2] != b"\x05\x00":
        raise ProbeFault(f"{what} answered the CONNECT with {reply!r}")
    bound = {1: 4, 4: 16}.get(reply[3])
    if bound is None:
        raise ProbeFault(f"{what} answered with the address type {reply[3]}")
    read_exactly(connection, bound + 2, what)


def echo_through(case: Case, family: int, port: int, destination_port: int) -> None:
    """One connection to the case's listener through `family`'s loopback address, which must
    reach the destination service."""
    address = LOOPBACK[family]
    what = f"[{address}]:{port}" if family == socket.AF_INET6 else f"{address}:{port}"
    try:
        with socket.create_connection((address, port), timeout=PROBE_LIMIT) as connection:
            if case.kind == DYNAMIC:
                socks_connect(connection, destination_port, what)
            echoed(connection, f"probe {case.label} {secrets.token_hex(8)}\n".encode(), what)
    except OSError as error:
        raise ProbeFault(f"{what}: {error}") from error


def probe(case: Case, port: int, destination_port: int) -> None:
    """Raises ProbeFault with what the probe saw when the case's listeners are not as its bind
    says or do not reach the destination."""
    found = listening_sockets.listening_addresses(port)
    if found != case.listening:
        raise ProbeFault(f"port {port} listens on {sorted(found) or 'no address'}, "
                         f"not on {sorted(case.listening)}")
    for family in case.families():
        echo_through(case, family, port, destination_port)
