"""The raw peer, the final-output servers and the pseudo-terminal lines, seen from plain sockets
and files: a reset, a silence and an orderly end that waits for 0x04; six final markers, one
behind 300,000 bytes, and no second connection; lines whose slaves reopen while the holder keeps
their masters.
"""

import os
import select
import shutil
import socket
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session_peers  # noqa: E402
from fixture_testing import FakeRun, started  # noqa: E402

LIMIT = 15


def read_until(connection: socket.socket, wanted: bytes) -> bytes:
    data = b""
    while wanted not in data:
        chunk = connection.recv(65536)
        if not chunk:
            raise AssertionError(f"{wanted!r} did not arrive; only {data!r}")
        data += chunk
    return data


def nothing_listens(port: int) -> bool:
    try:
        connection = socket.create_connection(("127.0.0.1", port), timeout=LIMIT)
    except ConnectionRefusedError:
        return True
    with connection:
        # A port just freed may be picked as the connection's own, joining it to itself.
        return connection.getsockname() == connection.getpeername()


def writes_through(line: int) -> bool:
    """True when far more than a line buffers can be written to `line` within the limit."""
    writer = threading.Thread(target=os.write, args=(line, b"x" * (1 << 20)), daemon=True)
    writer.start()
    writer.join(LIMIT)
    return not writer.is_alive()


def quiet_for(connection: socket.socket, seconds: float) -> bool:
    """True when nothing arrives and the connection stays open for `seconds`."""
    return not select.select([connection], [], [], seconds)[0]


class NetworkPeerTest(unittest.TestCase):
    def setUp(self):
        collected = tempfile.mkdtemp(prefix="kv-collected-")
        self.addCleanup(shutil.rmtree, collected)
        peer = started(self, session_peers.NetworkPeer, FakeRun(collected))
        self.port = int(peer.environment()["APP_NETWORK_LOSS_FIXTURE_PORT"])

    def connection(self) -> socket.socket:
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=LIMIT)
        self.addCleanup(connection.close)
        return connection

    def restarted(self) -> socket.socket:
        """A second connection after a first one, up to its round trip."""
        read_until(self.connection(), b"BEFORE_NETWORK_LOSS\r\n")
        connection = self.connection()
        read_until(connection, b"AFTER_NETWORK_RESTART\r\n")
        connection.sendall(b"verify-restarted-peer\r\n")
        read_until(connection, b"RESTART_ROUND_TRIP_OK\r\n")
        return connection

    def test_the_first_connection_resets_on_its_acknowledgement(self):
        first = self.connection()
        read_until(first, b"BEFORE_NETWORK_LOSS\r\n")
        first.sendall(b"acknowledge-before-reset\r\n")
        with self.assertRaises(ConnectionResetError):
            while first.recv(65536):
                pass

    def test_the_first_connection_stalls_on_its_acknowledgement_and_stays_open(self):
        first = self.connection()
        read_until(first, b"BEFORE_NETWORK_LOSS\r\n")
        first.sendall(b"acknowledge-before-stall\r\n")
        read_until(first, b"STALL_PEER_READY\r\n")
        first.sendall(b"probe-during-stall\r\n")
        self.assertTrue(quiet_for(first, 1.0))

    def test_a_restarted_connection_ends_in_order_only_after_0x04(self):
        restarted = self.restarted()
        restarted.sendall(b"finish-restarted-peer\r\n")
        self.assertTrue(quiet_for(restarted, 0.5), "it closed before the 0x04")
        restarted.sendall(b"\x04")
        self.assertEqual(restarted.recv(1), b"")  # its own side closed, not reset
        restarted.sendall(b"late\r\n")  # a late write is drained, not answered with a reset
        restarted.shutdown(socket.SHUT_WR)
        self.assertEqual(restarted.recv(1), b"")

    def test_without_0x04_a_restarted_connection_ends_after_its_wait(self):
        restarted = self.restarted()
        restarted.sendall(b"finish-restarted-peer\r\n")
        began = time.monotonic()
        self.assertEqual(restarted.recv(1), b"")
        self.assertGreaterEqual(time.monotonic() - began, 1.5)


class FinalOutputTest(unittest.TestCase):
    def test_each_server_sends_its_marker_closes_and_takes_no_second_connection(self):
        ports = started(self, session_peers.FinalOutput, FakeRun()).description().members["ports"]
        self.assertEqual(len(set(ports)), 6)
        for index, port in enumerate(ports):
            with self.subTest(index):
                with socket.create_connection(("127.0.0.1", port), timeout=LIMIT) as client:
                    received = b""
                    while chunk := client.recv(65536):
                        received += chunk
                payload = b"X" * 300000 if index == 5 else b""
                self.assertEqual(received, payload + f"NATIVE_FINAL_TCP_{index}\r\n".encode())
                self.assertTrue(nothing_listens(port))


class SerialPairTest(unittest.TestCase):
    def test_the_slaves_reopen_after_a_close_while_the_masters_stay_held(self):
        run = FakeRun()
        holder = started(self, session_peers.SerialPair, run)
        devices = holder.description().members["devices"]
        self.assertEqual(len(set(devices)), 2)
        for device in devices:
            with self.subTest(device):
                self.assertRegex(device, r"^/dev/pts/\d+$")
                if run.account is not None:
                    self.assertEqual(os.stat(device).st_uid, run.account.uid)
                for _ in range(2):  # open, close, and open again as after a Restart
                    line = os.open(device, os.O_RDWR | os.O_NOCTTY)
                    try:
                        self.assertTrue(writes_through(line), "nothing drains the line")
                    finally:
                        os.close(line)
        self.assertIsNone(holder.server.process.poll())


if __name__ == "__main__":
    unittest.main()
