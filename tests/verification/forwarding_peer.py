"""The "forwarding-peer" fixture kind: the far side of the forwarding self-tests, after the
"forwarding" kind in the row, whose ports and folder it uses. It runs the destination service on
127.0.0.1 at the fixture's destination port, answering each line with the line behind a fixed
prefix, and holds the row's cases (forwarding_probes.py): the six both-family ones, or the
gateway ones that the row's environment selects. forwarding_companion.py probes them as the
application hands each over. When a case binds IPv6, ::1 must bind and answer first; a machine
without it fails the row at start with a reason that says so, not with a listener wait that
runs out.
"""

import socket
import socketserver
import threading

import forwarding_probes
from fixture import Fixture

FORWARDING_KIND = "forwarding"
NO_IPV6 = "no IPv6 loopback on this machine"
CONNECTION_LIMIT = 30.0  # seconds a forwarded connection may stay silent at the destination


class PeerError(Exception):
    pass


def forwarding_fixture(run):
    """The run's "forwarding" fixture, started before this kind."""
    for use, fixture in zip(run.suite.kind_uses(), run.fixtures):
        if use.name == FORWARDING_KIND:
            return fixture
    raise PeerError(f'the forwarding-peer kind needs the "{FORWARDING_KIND}" kind before it')


def require_ipv6_loopback(address: str = "::1") -> None:
    """Returns once a listener on `address` took a connection; raises PeerError otherwise."""
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as listener:
            listener.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
            listener.bind((address, 0))
            listener.listen(1)
            listener.settimeout(forwarding_probes.PROBE_LIMIT)
            with socket.create_connection((address, listener.getsockname()[1]),
                                          timeout=forwarding_probes.PROBE_LIMIT):
                listener.accept()[0].close()
    except OSError as error:
        raise PeerError(f"{NO_IPV6} ({error})") from error


class Echo(socketserver.StreamRequestHandler):
    timeout = CONNECTION_LIMIT

    def handle(self) -> None:
        try:
            while line := self.rfile.readline(forwarding_probes.LINE_LIMIT):
                if not line.endswith(b"\n"):
                    return  # an overlong line or a last one without its line feed
                self.wfile.write(forwarding_probes.ECHO_PREFIX + line)
        except OSError:
            pass  # a probe that gave up


class DestinationService(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True

    def __init__(self, port: int) -> None:
        super().__init__(("127.0.0.1", port), Echo)
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    def stop(self) -> None:
        self.shutdown()
        self.server_close()


class ForwardingPeer(Fixture):
    def __init__(self, run, parameter=None) -> None:
        super().__init__(run, parameter)
        self.forwarding = self.destination = None
        self.cases = ()

    def start(self) -> None:
        self.forwarding = forwarding_fixture(self.run)
        if self.both_families:
            self.cases = forwarding_probes.BOTH_CASES
        else:
            self.cases = forwarding_probes.gateway_cases(dict(self.run.suite.environment))
        if any(socket.AF_INET6 in case.families() for case in self.cases):
            require_ipv6_loopback()
        self.destination = DestinationService(self.forwarding.destination_port)

    @property
    def both_families(self) -> bool:
        """The both-family self-test, whose "-ready" markers hold {"accepted": bool} and which
        waits for the clean-up marker; the gateway self-test's markers are empty."""
        return self.forwarding.parameter == "both"

    def listening_port(self, case) -> int:
        return self.forwarding.listening_ports[case.port_index]

    def ready(self) -> None:
        what = "the destination service"
        with socket.create_connection(("127.0.0.1", self.forwarding.destination_port),
                                      timeout=forwarding_probes.PROBE_LIMIT) as connection:
            forwarding_probes.echoed(connection, b"ready\n", what)

    def stop(self) -> None:
        if self.destination:
            self.destination.stop()
            self.destination = None


KINDS = {"forwarding-peer": ForwardingPeer}
