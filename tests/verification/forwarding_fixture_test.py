"""The "forwarding" kind against OpenSSH's own client: its ports, and forwards through the server
that listen where the client names them, on loopback or on all interfaces of either family, and
carry a connection to the destination port.
"""

import os
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import forwarding_fixture  # noqa: E402
import ports  # noqa: E402
from fixture_testing import LIMIT, FakeRun, ServedCase, started  # noqa: E402
from forwarding_peer import DestinationService  # noqa: E402
from forwarding_probes import ECHO_PREFIX  # noqa: E402
from listening_sockets import listening_addresses  # noqa: E402


class ForwardingTest(ServedCase):
    kind = forwarding_fixture.Forwarding
    parameter = "both"

    def test_six_ports_and_a_destination_reserved_and_free_on_every_interface(self):
        listening, destination = self.members["ports"], self.members["destinationPort"]
        self.assertEqual(len(set(listening + [destination])), 7)
        registry = ports.PortRegistry()
        for port in listening + [destination]:
            self.assertTrue(os.path.exists(registry.entry(port)), port)
            self.assertTrue(forwarding_fixture.binds_everywhere(port), port)

    def echo_at_destination(self):
        destination = DestinationService(self.members["destinationPort"])
        self.addCleanup(destination.stop)

    def forward(self, option: str, listener: str, port: int) -> subprocess.Popen:
        """ssh holding one forward and nothing else, as a forwarding-only session does."""
        rule = f"{listener}:{port}:127.0.0.1:{self.members['destinationPort']}"
        login = self.client.login(self.members["privateKeyPath"],
                                  extra=["-N", "-o", "ExitOnForwardFailure=yes", option, rule])
        held = subprocess.Popen(login, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        self.addCleanup(held.stderr.close)
        self.addCleanup(held.wait)
        self.addCleanup(held.kill)
        return held

    def test_forwards_listen_where_the_client_names_and_reach_the_destination(self):
        self.echo_at_destination()
        cases = [
            ("remote on IPv6 loopback", "-R", "[::1]", "::1", "::1"),
            ("remote on IPv4 loopback", "-R", "127.0.0.1", "127.0.0.1", "127.0.0.1"),
            ("remote on every IPv4 interface", "-R", "0.0.0.0", "0.0.0.0", "127.0.0.1"),
            ("remote on every IPv6 interface", "-R", "[::]", "::", "::1"),
            ("local", "-L", "127.0.0.1", "127.0.0.1", "127.0.0.1"),
        ]
        for (name, option, listener, listens, reached), port in zip(cases,
                                                                    self.members["ports"]):
            with self.subTest(name):
                held = self.forward(option, listener, port)
                deadline = time.monotonic() + LIMIT
                while not listening_addresses(port):
                    if held.poll() is not None:
                        self.fail(held.stderr.read().decode(errors="replace"))
                    self.assertLess(time.monotonic(), deadline, "nothing listens")
                    time.sleep(0.05)
                self.assertEqual(listening_addresses(port), {listens})
                with socket.create_connection((reached, port), timeout=LIMIT) as connection:
                    connection.sendall(b"through the forward\n")
                    self.assertEqual(connection.makefile("rb").readline(),
                                     ECHO_PREFIX + b"through the forward\n")
                held.kill()


class ParameterTest(unittest.TestCase):
    def test_a_parameter_it_does_not_know_is_refused(self):
        with self.assertRaisesRegex(ValueError, 'takes "both" or "gateway"'):
            started(self, forwarding_fixture.Forwarding, parameter="sideways")


if __name__ == "__main__":
    unittest.main()
