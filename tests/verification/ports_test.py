"""The port registry: where its ports lie, that parallel drivers never share one, which entries
it reclaims, and that it keeps its folder private. The tests' own registries are throw-away
folders over ports this process first reserves in the real one, so no other driver's port is
touched."""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ports  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# Reserves its share once every driver has been told to go, reports it and holds it until its
# input ends.
PARALLEL_DRIVER = """
import json, sys
sys.path.insert(0, sys.argv[1])
import ports
registry = ports.PortRegistry(sys.argv[2], json.loads(sys.argv[3]))
sys.stdin.readline()
print(json.dumps([registry.reserve().port for _ in range(int(sys.argv[4]))]), flush=True)
sys.stdin.read()
"""


def dead_pid() -> int:
    ended = subprocess.Popen(["true"])
    ended.wait()
    return ended.pid


class RegistryCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kv-ports-test-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.registry = ports.PortRegistry(os.path.join(self.folder, "registry"), ())

    def held_ports(self, count: int) -> list:
        """`count` ports reserved in the real registry for the length of the test."""
        real = ports.PortRegistry()
        held = [real.reserve() for _ in range(count)]
        for reservation in held:
            self.addCleanup(reservation.release)
        return [reservation.port for reservation in held]

    def write_entry(self, port: int, text: str) -> None:
        with open(self.registry.entry(port), "w", encoding="ascii") as out:
            out.write(text)


class RangeTest(RegistryCase):
    def test_ports_lie_below_the_ephemeral_range_and_go_back_at_release(self):
        low = ports.ephemeral_low()
        real = ports.PortRegistry()
        reservations = [real.reserve() for _ in range(3)]
        for reservation in reservations:
            self.assertGreaterEqual(reservation.port, ports.LOWEST)
            self.assertLess(reservation.port, low)
            with open(real.entry(reservation.port), encoding="ascii") as entry:
                self.assertEqual(entry.read(), ports.owner_text(os.getpid()))
        self.assertEqual(len({reservation.port for reservation in reservations}), 3)
        for reservation in reservations:
            reservation.release()
            self.assertFalse(os.path.exists(real.entry(reservation.port)))

    def test_the_candidates_end_where_the_ephemeral_range_begins(self):
        range_file = os.path.join(self.folder, "ip_local_port_range")
        for text, expected in (("32768\t60999\n", range(20000, 32768)),
                               ("20001 60999\n", range(20000, 20001)),
                               ("20000 60999\n", None), ("1024 65535\n", None)):
            with self.subTest(text), open(range_file, "w", encoding="ascii") as out:
                out.write(text)
            low = ports.ephemeral_low(range_file)
            if expected is None:
                with self.assertRaisesRegex(ports.PortError, "no port from 20000"):
                    ports.candidates(low)
            else:
                self.assertEqual(ports.candidates(low), expected)


class ReclaimTest(RegistryCase):
    def test_an_entry_is_reclaimed_exactly_when_its_owner_is_gone(self):
        (port,) = self.held_ports(1)
        self.registry.ports = (port,)
        sleeper = subprocess.Popen(["sleep", "60"])
        self.addCleanup(sleeper.wait)
        self.addCleanup(sleeper.kill)
        cases = [
            ("a dead owner", f"{dead_pid()} 1\n", True),
            ("a reused pid: a live process started at another time", f"{sleeper.pid} 1\n", True),
            ("a file its writer never finished", "12", True),
            ("a live owner", ports.owner_text(sleeper.pid), False),
            ("this process", ports.owner_text(os.getpid()), False),
        ]
        for name, entry, reclaimed in cases:
            with self.subTest(name):
                self.write_entry(port, entry)
                if reclaimed:
                    self.assertEqual(self.registry.reserve().port, port)
                    with open(self.registry.entry(port), encoding="ascii") as text:
                        self.assertEqual(text.read(), ports.owner_text(os.getpid()))
                else:
                    with self.assertRaisesRegex(ports.PortError, "no free port"):
                        self.registry.reserve()
                os.remove(self.registry.entry(port))

    def test_a_port_something_else_listens_on_is_never_handed_out(self):
        taken, free = self.held_ports(2)
        self.registry.ports = (taken, free)
        with socket.socket() as listener:
            listener.bind(("127.0.0.1", taken))
            listener.listen()
            self.assertEqual([self.registry.reserve().port], [free])
            with self.assertRaisesRegex(ports.PortError, "no free port among the 2"):
                self.registry.reserve()

    def test_release_removes_only_an_entry_of_this_process(self):
        (port,) = self.held_ports(1)
        self.registry.ports = (port,)
        self.registry.reserve()
        self.registry.release(port)
        self.assertFalse(os.path.exists(self.registry.entry(port)))
        other = ports.owner_text(os.getppid())
        self.write_entry(port, other)
        self.registry.release(port)
        with open(self.registry.entry(port), encoding="ascii") as text:
            self.assertEqual(text.read(), other)


class ParallelTest(RegistryCase):
    def test_drivers_reserving_at_once_never_share_a_port(self):
        drivers, each = 6, 16
        candidates = self.held_ports(drivers * each + 8)
        self.registry.ports = candidates
        for port in candidates:  # every claim is also a reclaim, the narrowest race
            self.write_entry(port, f"{dead_pid()} 1\n")
        started = [subprocess.Popen([sys.executable, "-c", PARALLEL_DRIVER, HERE,
                                     self.registry.folder, json.dumps(candidates), str(each)],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                   for _ in range(drivers)]
        try:
            for driver in started:
                driver.stdin.write("go\n")
                driver.stdin.flush()
            given = [json.loads(driver.stdout.readline() or "[]") for driver in started]
        finally:
            for driver in started:
                driver.stdin.close()
                driver.wait(60)
                driver.stdout.close()
        everything = [port for share in given for port in share]
        self.assertEqual([len(share) for share in given], [each] * drivers)
        self.assertEqual(len(set(everything)), len(everything), given)


class FolderTest(unittest.TestCase):
    def test_the_registry_refuses_a_folder_that_is_not_its_own_alone(self):
        top = tempfile.mkdtemp(prefix="kv-ports-test-")
        self.addCleanup(shutil.rmtree, top)
        open_folder = os.path.join(top, "open")
        os.mkdir(open_folder, 0o755)
        os.chmod(open_folder, 0o755)
        link = os.path.join(top, "link")
        os.symlink(tempfile.gettempdir(), link)
        plain_file = os.path.join(top, "file")
        open(plain_file, "w").close()
        for path in (open_folder, link, plain_file):
            with self.subTest(path), self.assertRaisesRegex(ports.PortError, "not a folder"):
                ports.PortRegistry(path, ())
        made = ports.PortRegistry(os.path.join(top, "made"), ()).folder
        self.assertEqual(os.stat(made).st_mode & 0o777, 0o700)


if __name__ == "__main__":
    unittest.main()
