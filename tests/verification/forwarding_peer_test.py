"""The forwarding peer and its marker loop against a python stand-in for the application: it
listens as the helper's rules would (a SOCKS5 listener for a dynamic rule), writes each case's
"-ready" marker, waits for "-checked" as the self-tests do, and ends each case with "-stopped".
Also the kernel-table reader and the cases the gateway variables select.
"""

import contextlib
import json
import os
import socket
import struct
import sys
import threading
import time
import types
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fixture_constants  # noqa: E402
import fixture_kinds  # noqa: E402
import fixture_testing  # noqa: E402
import forwarding_companion  # noqa: E402
import forwarding_fixture  # noqa: E402
import forwarding_peer  # noqa: E402
import forwarding_probes  # noqa: E402
import listening_sockets  # noqa: E402
import ports  # noqa: E402
import suite_run  # noqa: E402
import suite_table  # noqa: E402
from fixture_folder import FixtureFolder  # noqa: E402

PEER_WAIT = 400 * 0.02  # the self-tests' wait for "-checked", in seconds
LIMIT = 60


def listener(address: str) -> socket.socket:
    family = forwarding_probes.address_family(address)
    bound = socket.socket(family, socket.SOCK_STREAM)
    bound.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if family == socket.AF_INET6:
        bound.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    return bound


def read_exactly(connection, count: int) -> bytes:
    return forwarding_probes.read_exactly(connection, count, "the probe")


def carry_one_line(connection, socks: bool, destination_port: int) -> None:
    """One forwarded connection: a SOCKS5 CONNECT first for a dynamic rule, then one line to the
    destination and its answer back; a probe that gives up ends it."""
    with connection, contextlib.suppress(OSError, forwarding_probes.ProbeFault):
        if socks:
            read_exactly(connection, 3)
            connection.sendall(b"\x05\x00")
            request = read_exactly(connection, 10)
            destination_port = struct.unpack(">H", request[8:])[0]
            connection.sendall(b"\x05\x00\x00\x01" + request[4:])
        with socket.create_connection(("127.0.0.1", destination_port), LIMIT) as destination:
            destination.sendall(forwarding_probes.read_line(connection, "the probe"))
            connection.sendall(forwarding_probes.read_line(destination, "the destination"))


def mirror_one_line(connection) -> None:
    """A listener that reaches no destination: it answers the line itself."""
    with connection, contextlib.suppress(OSError, forwarding_probes.ProbeFault):
        connection.sendall(forwarding_probes.read_line(connection, "the probe"))


class StandInRule:
    """The listeners of one rule, each connection to `address` served by
    `serving(address)(connection)`, until closed."""

    def __init__(self, addresses, port: int, serving) -> None:
        self.sockets = []
        for address in addresses:
            bound = listener(address)
            bound.bind((address, port))
            bound.listen(4)
            self.sockets.append(bound)
            threading.Thread(target=self.accept, args=(bound, serving(address)),
                             daemon=True).start()

    @staticmethod
    def accept(bound, serve) -> None:
        while True:
            try:
                connection, _ = bound.accept()
            except OSError:
                return  # closed
            threading.Thread(target=serve, args=(connection,), daemon=True).start()

    def close(self) -> None:
        for bound in self.sockets:
            bound.shutdown(socket.SHUT_RDWR)  # wakes the accept, which holds the socket open
            bound.close()


# What the stand-in may do wrong in one case.
REFUSED = "refused"  # no forward, handed over as not accepted
PLAIN = "plain"  # a dynamic rule's listener that speaks no SOCKS
MIRROR = "mirror"  # listeners that reach no destination
MIRROR_IPV6 = "mirror on IPv6"  # the IPv6 listener reaches no destination, the IPv4 one does


class StandInApplication(threading.Thread):
    """The self-test's side, each case done right unless `faults` maps its label to a fault
    above or to the addresses it listens on instead."""

    def __init__(self, peer, faults: dict) -> None:
        super().__init__(daemon=True)
        self.peer, self.faults = peer, faults
        self.folder = peer.forwarding.folder
        self.checked = []
        self.driver_done = threading.Event()  # no marker comes once the loop has returned

    def marker_appears(self, name: str, limit: float) -> bool:
        deadline = time.monotonic() + limit
        while not os.path.exists(self.folder.path(name)):
            if time.monotonic() > deadline or self.driver_done.is_set():
                return os.path.exists(self.folder.path(name))
            time.sleep(0.02)
        return True

    def write(self, name: str, text: str = "") -> None:
        """Complete before it has its name, as the self-tests write their markers."""
        staged = self.folder.path("." + name)
        with open(staged, "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(staged, self.folder.path(name))

    def rule(self, case) -> StandInRule:
        fault = self.faults.get(case.label)
        destination = self.peer.forwarding.destination_port
        socks = case.kind == forwarding_probes.DYNAMIC and fault != PLAIN
        def serving(address):
            mirrored = fault == MIRROR or (fault == MIRROR_IPV6 and ":" in address)
            return mirror_one_line if mirrored else (
                lambda connection: carry_one_line(connection, socks, destination))

        named = fault if isinstance(fault, tuple) else None
        addresses = () if fault == REFUSED else named or case.listening
        return StandInRule(addresses, self.peer.listening_port(case), serving)

    def run(self) -> None:
        for case in self.peer.cases:
            rule = self.rule(case)
            accepted = json.dumps({"accepted": self.faults.get(case.label) != REFUSED},
                                  separators=(",", ":"))
            self.write(case.label + "-ready", accepted if self.peer.both_families else "")
            found = self.marker_appears(case.label + "-checked", PEER_WAIT)
            rule.close()
            if not found:
                return
            self.checked.append(case.label)
            self.write(case.label + "-stopped")
        if self.peer.both_families:
            self.marker_appears(forwarding_companion.CLEANUP_MARKER, 300 * 0.02)


class MarkerLoopTest(unittest.TestCase):
    def served_peer(self, parameter: str, environment=()):
        suite = suite_table.Suite(key="forwarding-peer-test", form=suite_table.SELFTEST,
                                  last_line=suite_table.SELFTEST_PASS, environment=environment,
                                  fixtures=("forwarding", "forwarding-peer"))
        run = suite_run.Run(suite, None, None, time.monotonic() + LIMIT, "")
        # The fixture's ports and folder, without its server: the stand-in listens in its place.
        forwarding = forwarding_fixture.Forwarding(run, parameter)
        forwarding.folder = FixtureFolder(fixture_constants.HOST_KEYS_FIXTURE_PREFIX)
        forwarding.reservations = forwarding_fixture.reserve_everywhere(
            ports.PortRegistry(), forwarding_fixture.LISTENING_PORTS[parameter] + 1)
        self.addCleanup(forwarding.stop)
        peer = forwarding_peer.ForwardingPeer(run, None)
        run.fixtures = [forwarding, peer]
        peer.start()
        self.addCleanup(peer.stop)
        peer.ready()
        return run, peer

    def exchange(self, run, peer, faults=None):
        application = StandInApplication(peer, faults or {})
        run.launched = types.SimpleNamespace(process=types.SimpleNamespace(
            poll=lambda: None if application.is_alive() else 0))
        application.start()
        reasons = forwarding_companion.marker_loop(run)
        application.driver_done.set()
        application.join(LIMIT)
        return reasons, application.checked

    def test_every_case_that_listens_where_its_bind_says_is_checked(self):
        both = [case.label for case in forwarding_probes.BOTH_CASES]
        rows = [("both families", "both", (), {}, both),
                ("a refused remote-all forward, unprobed", "both", (), {"remote-all": REFUSED},
                 both),
                ("gateway with IPv6", "gateway", ((forwarding_probes.GATEWAY_IPV6_VARIABLE, "1"),),
                 {}, ["loopback", "gateway", "loopback6", "gateway6"])]
        for name, parameter, environment, faults, labels in rows:
            with self.subTest(name):
                run, peer = self.served_peer(parameter, environment)
                reasons, checked = self.exchange(run, peer, faults)
                self.assertEqual(reasons, [])
                self.assertEqual(checked, labels)
                cleaned = os.path.exists(peer.forwarding.folder.path(
                    forwarding_companion.CLEANUP_MARKER))
                self.assertEqual(cleaned, parameter == "both")

    def test_a_case_handed_over_wrong_gets_no_marker_and_is_the_reason(self):
        rows = [
            ("no IPv6 listener", "local-all", ("0.0.0.0",), "listens on ['0.0.0.0']"),
            ("every interface for a loopback bind", "remote-loop", ("0.0.0.0", "::"),
             "not on ['127.0.0.1', '::1']"),
            ("refused where it may not be", "local-loop", REFUSED, "handed it over as refused"),
            ("no SOCKS on a dynamic listener", "socks-loop", PLAIN, "timed out"),
            ("listeners that reach no destination", "local-loop", MIRROR,
             "not the destination's echo"),
            ("an IPv6 listener that reaches no destination", "remote-all", MIRROR_IPV6,
             "[::1]"),
        ]
        for name, label, fault, seen in rows:
            with self.subTest(name):
                run, peer = self.served_peer("both")
                reasons, checked = self.exchange(run, peer, {label: fault})
                self.assertEqual(len(reasons), 1, reasons)
                self.assertIn(f"the probe of {label} failed", reasons[0])
                self.assertIn(seen, reasons[0])
                self.assertNotIn(label, checked)
                self.assertFalse(os.path.exists(peer.forwarding.folder.path(label + "-checked")))

    def test_an_application_that_ends_early_ends_the_loop_with_the_missing_marker(self):
        run, peer = self.served_peer("gateway")
        run.launched = types.SimpleNamespace(process=types.SimpleNamespace(poll=lambda: 1))
        started = time.monotonic()
        self.assertEqual(forwarding_companion.marker_loop(run), ['no "loopback-ready" marker came'])
        self.assertLess(time.monotonic() - started, 5)


class BesideTheServerTest(unittest.TestCase):
    """The kind in a row after the real "forwarding" kind, as suite_run.py starts them."""

    def started(self, *fixtures):
        suite = suite_table.Suite(key="forwarding-peer-test", form=suite_table.SELFTEST,
                                  last_line=suite_table.SELFTEST_PASS, fixtures=fixtures)
        fake = fixture_testing.FakeRun()
        run = suite_run.Run(suite, None, fake.account, time.monotonic() + LIMIT,
                            fixture_testing.BUILD, fake.fixture_programs)
        reasons = []
        self.addCleanup(suite_run.stop_fixtures, run.fixtures, reasons)
        suite_run.start_fixtures(run, fixture_kinds.KINDS)
        return run

    def test_the_destination_answers_at_the_described_port_until_the_fixtures_stop(self):
        run = self.started(suite_table.Kind("forwarding", parameter="both"), "forwarding-peer")
        with open(run.fixture_environment["APP_CONNECTION_FIXTURE_INFO"], encoding="utf-8") as text:
            destination = json.load(text)["destinationPort"]
        with socket.create_connection(("127.0.0.1", destination), LIMIT) as connection:
            forwarding_probes.echoed(connection, b"described\n", "the destination")
        reasons = []
        suite_run.stop_fixtures(run.fixtures, reasons)
        self.assertEqual(reasons, [])
        self.assertEqual(listening_sockets.listening_addresses(destination), set())

    def test_a_row_without_the_forwarding_kind_before_it_is_refused(self):
        with self.assertRaisesRegex(suite_run.RunFault, 'needs the "forwarding" kind before it'):
            self.started("forwarding-peer", suite_table.Kind("forwarding", parameter="both"))


class GatewayCasesTest(unittest.TestCase):
    def test_the_variables_select_the_cases_as_the_application_does(self):
        rows = [({}, ["loopback", "gateway"]),
                ({"APP_GATEWAY_IPV6": "1"}, ["loopback", "gateway", "loopback6", "gateway6"]),
                ({"APP_GATEWAY_IPV6": "1", "APP_GATEWAY_IPV6_ONLY": "1"},
                 ["loopback6", "gateway6"]),
                ({"APP_GATEWAY_IPV6_ONLY": "1"}, []),
                ({"APP_GATEWAY_IPV6": "yes"}, ["loopback", "gateway"])]
        for environment, labels in rows:
            with self.subTest(environment):
                cases = forwarding_probes.gateway_cases(environment)
                self.assertEqual([case.label for case in cases], labels)


class ListeningSocketsTest(unittest.TestCase):
    def test_the_tables_name_each_listener_by_the_address_it_bound(self):
        registry = ports.PortRegistry()
        reservations = forwarding_fixture.reserve_everywhere(registry, 2)
        for reservation in reservations:
            self.addCleanup(reservation.release)
        everywhere, loopback = (reservation.port for reservation in reservations)
        bound = []
        for address, port in (("::", everywhere), ("0.0.0.0", everywhere), ("::1", loopback)):
            sock = listener(address)
            self.addCleanup(sock.close)
            sock.bind((address, port))
            sock.listen(1)
            bound.append(sock)
        self.assertEqual(listening_sockets.listening_addresses(everywhere), {"::", "0.0.0.0"})
        self.assertEqual(listening_sockets.listening_addresses(loopback), {"::1"})
        bound[2].close()
        self.assertEqual(listening_sockets.listening_addresses(loopback), set())


class Ipv6LoopbackTest(unittest.TestCase):
    def test_a_loopback_that_cannot_be_bound_is_named_as_missing(self):
        forwarding_peer.require_ipv6_loopback()
        # An address no interface of this machine holds stands for a ::1 switched off.
        with self.assertRaisesRegex(forwarding_peer.PeerError, "^no IPv6 loopback on this machine"):
            forwarding_peer.require_ipv6_loopback("2001:db8::1")


if __name__ == "__main__":
    unittest.main()
