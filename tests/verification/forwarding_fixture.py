"""The "forwarding" fixture kind: the sshd variant (sshd_variants.py) for forwarding-only
sessions, with TCP forwarding on and GatewayPorts clientspecified, so that a remote forward
listens on the address the client names (loopback or all interfaces, either family). The row
parameter says what the scenario forwards:
- "both" {port, privateKeyPath, fingerprint, ports, destinationPort}: six listening ports;
- "gateway" {port, privateKeyPath, fingerprint, sourcePort, destinationPort}: one.
Every port is reserved in the registry (ports.py) for the whole run and binds on 0.0.0.0 and on
:: as well as on loopback, since the listeners of both families bind there. The destination
service that listens at `destination_port` and the probes of `listening_ports` are the
"forwarding-peer" kind's (forwarding_peer.py).
"""

import socket

import ports
from sshd_variants import SshdVariant

# row parameter -> the number of listening ports
LISTENING_PORTS = {"both": 6, "gateway": 1}
EVERYWHERE = ((socket.AF_INET, "0.0.0.0"), (socket.AF_INET6, "::"))
SPARE_TRIES = 20  # ports tried beyond those wanted before giving up


def binds_everywhere(port: int) -> bool:
    for family, address in EVERYWHERE:
        with socket.socket(family, socket.SOCK_STREAM) as probe:
            if family == socket.AF_INET6:
                probe.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
            try:
                probe.bind((address, port))
            except OSError:
                return False
    return True


def reserve_everywhere(registry, count: int) -> list:
    """`count` reservations of ports that bind on all interfaces of both families; the ports
    found taken on the way are held until the end, so that none is handed out twice."""
    chosen, passed = [], []
    try:
        while len(chosen) < count:
            if len(passed) >= SPARE_TRIES:
                raise ports.PortError(f"{len(passed)} ports of the registry were taken on "
                                      "0.0.0.0 or ::")
            reservation = registry.reserve()
            (chosen if binds_everywhere(reservation.port) else passed).append(reservation)
    except BaseException:
        passed += chosen
        raise
    finally:
        for reservation in passed:
            reservation.release()
    return chosen


class Forwarding(SshdVariant):
    def __init__(self, run, parameter=None) -> None:
        super().__init__(run, parameter)
        self.reservations = []

    def prepare(self) -> None:
        if self.parameter not in LISTENING_PORTS:
            raise ValueError('the forwarding kind takes "both" or "gateway"')
        super().prepare()
        self.reservations = reserve_everywhere(ports.PortRegistry(),
                                               LISTENING_PORTS[self.parameter] + 1)

    @property
    def listening_ports(self) -> list:
        return [reservation.port for reservation in self.reservations[:-1]]

    @property
    def destination_port(self) -> int:
        return self.reservations[-1].port

    def options(self) -> dict:
        return {**super().options(), "AllowTcpForwarding": "yes",
                "GatewayPorts": "clientspecified"}

    def members(self) -> dict:
        listening = ({"ports": self.listening_ports} if self.parameter == "both"
                     else {"sourcePort": self.listening_ports[0]})
        return {**super().members(), **listening, "destinationPort": self.destination_port}

    def stop(self) -> None:
        super().stop()
        for reservation in self.reservations:
            reservation.release()
        self.reservations = []


KINDS = {"forwarding": Forwarding}
