"""The proxies with clients of the test's own, in front of an echo service that stands for the
run's destination: only the fixture's user and password pass, and only to the destination; the
refusing proxy refuses everything.
"""

import os
import socket
import socketserver
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "helpers",
                                "fixtures"))

import fixture_constants  # noqa: E402
import proxy_fixtures  # noqa: E402
from asyncssh_fixture import CONNECTION_FIXTURE  # noqa: E402
from fixture import Description, Fixture  # noqa: E402
from fixture_testing import FakeRun, started  # noqa: E402
from trelk_peer import basic_credentials  # noqa: E402

USER, PASSWORD = fixture_constants.PROXY_USER, fixture_constants.PROXY_PASSWORD
LIMIT = 15


class Echo(socketserver.BaseRequestHandler):
    def handle(self):
        while data := self.request.recv(4096):
            self.request.sendall(data)


class EchoDestination(Fixture):
    """An echo service in the destination's place: it holds the connection description."""

    def start(self) -> None:
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Echo)
        self.server.daemon_threads = True
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self) -> None:
        self.server.shutdown()
        self.server.server_close()

    def description(self) -> Description:
        return Description(CONNECTION_FIXTURE, "/tmp/destination",
                           {"port": self.server.server_address[1]})


def reply_head(connection: socket.socket) -> bytes:
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = connection.recv(1)
        if not chunk:
            break
        head += chunk
    return head


def receive(connection: socket.socket, count: int) -> bytes:
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


def echoes(connection: socket.socket) -> bool:
    connection.sendall(b"through the proxy\n")
    return receive(connection, 18) == b"through the proxy\n"


class ProxyCase(unittest.TestCase):
    kind = None

    def setUp(self):
        run = FakeRun()
        self.destination = started(self, EchoDestination, run).server.server_address[1]
        self.proxy = started(self, self.kind, run).announced

    def connection(self) -> socket.socket:
        connection = socket.create_connection(("127.0.0.1", self.proxy), timeout=LIMIT)
        self.addCleanup(connection.close)
        return connection


class HttpProxyTest(ProxyCase):
    kind = proxy_fixtures.HttpProxy

    def connect(self, target: str, authorization=None):
        connection = self.connection()
        header = f"Proxy-Authorization: {authorization}\r\n" if authorization else ""
        connection.sendall(f"CONNECT {target} HTTP/1.1\r\nHost: {target}\r\n{header}\r\n"
                           .encode())
        return connection, reply_head(connection)

    def test_only_the_fixture_credentials_reach_only_the_destination(self):
        right = basic_credentials(USER, PASSWORD)
        declined = basic_credentials(USER, fixture_constants.DECLINED_PROXY_PASSWORD)
        destination = f"127.0.0.1:{self.destination}"
        cases = [
            ("no credentials", destination, None, b"HTTP/1.1 407 "),
            ("the declined password", destination, declined, b"HTTP/1.1 407 "),
            ("another user", destination, basic_credentials("test", PASSWORD), b"HTTP/1.1 407 "),
            ("another port", f"127.0.0.1:{self.destination + 1}", right, b"HTTP/1.1 403 "),
            ("another host", f"192.0.2.1:{self.destination}", right, b"HTTP/1.1 403 "),
            ("the destination", destination, right, b"HTTP/1.1 200 "),
            ("the destination by name", f"localhost:{self.destination}", right,
             b"HTTP/1.1 200 "),
        ]
        for name, target, authorization, status in cases:
            with self.subTest(name):
                connection, head = self.connect(target, authorization)
                self.assertTrue(head.startswith(status), head)
                if status == b"HTTP/1.1 407 ":
                    self.assertIn(b"\r\nProxy-Authenticate: Basic ", head)
                if status == b"HTTP/1.1 200 ":
                    self.assertTrue(echoes(connection))
                else:
                    self.assertEqual(connection.recv(1), b"", "the refusal left it open")


class Socks5ProxyTest(ProxyCase):
    kind = proxy_fixtures.Socks5Proxy

    def authenticated(self, password: str = PASSWORD):
        """A connection past the method choice and the credentials, and the status of those."""
        connection = self.connection()
        connection.sendall(b"\x05\x02\x00\x02")
        self.assertEqual(receive(connection, 2), b"\x05\x02")
        connection.sendall(bytes([1, len(USER)]) + USER.encode() + bytes([len(password)])
                           + password.encode())
        return connection, receive(connection, 2)

    def request(self, connection, address: bytes, port: int) -> bytes:
        connection.sendall(b"\x05\x01\x00" + address + port.to_bytes(2, "big"))
        return receive(connection, 10)

    def test_only_the_user_and_password_method_is_offered(self):
        connection = self.connection()
        connection.sendall(b"\x05\x01\x00")
        self.assertEqual(receive(connection, 2), b"\x05\xff")
        self.assertEqual(connection.recv(1), b"")

    def test_a_wrong_password_gets_status_1_and_the_end(self):
        connection, status = self.authenticated(fixture_constants.DECLINED_PROXY_PASSWORD)
        self.assertEqual(status, b"\x01\x01")
        self.assertEqual(connection.recv(1), b"")

    def test_the_right_credentials_reach_only_the_destination(self):
        loopback = b"\x01" + socket.inet_aton("127.0.0.1")
        cases = [
            ("by address", loopback, self.destination, 0),
            ("by name", b"\x03\x09localhost", self.destination, 0),
            ("another port", loopback, self.destination + 1, 2),
            ("another host", b"\x01" + socket.inet_aton("192.0.2.1"), self.destination, 2),
            ("an IPv6 address", b"\x04" + socket.inet_pton(socket.AF_INET6, "::1"),
             self.destination, 8),
        ]
        for name, address, port, code in cases:
            with self.subTest(name):
                connection, status = self.authenticated()
                self.assertEqual(status, b"\x01\x00")
                reply = self.request(connection, address, port)
                self.assertEqual(reply[:2], bytes([5, code]))
                if code == 0:
                    self.assertTrue(echoes(connection))
                else:
                    self.assertEqual(connection.recv(1), b"")


class RefusingProxyTest(ProxyCase):
    kind = proxy_fixtures.RefusingProxy

    def test_every_request_is_forbidden(self):
        for request in (f"CONNECT 127.0.0.1:{self.destination} HTTP/1.1\r\n\r\n",
                        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"):
            with self.subTest(request.split()[0]):
                connection = self.connection()
                connection.sendall(request.encode())
                self.assertTrue(reply_head(connection).startswith(b"HTTP/1.1 403 Forbidden\r\n"))
                self.assertEqual(connection.recv(1), b"")


if __name__ == "__main__":
    unittest.main()
