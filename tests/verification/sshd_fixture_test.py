"""The sshd runner and the "hostkeys" kind against OpenSSH's own client: who logs in, a forwarded
agent that signs on the server, commands with and without a terminal and across the client's
re-exchanges, SFTP under local paths, a port taken before sshd binds it, and a stop that ends the
connections; and the forced-command wrapper's choices, run on its own.
"""

import grp
import os
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ports  # noqa: E402
import server_process  # noqa: E402
import sshd_fixture  # noqa: E402
import ssh_keys  # noqa: E402
from driver_test import alive  # noqa: E402
from fixture_folder import FixtureFolder  # noqa: E402
from fixture_testing import FakeRun, ServedCase, read_until  # noqa: E402


class HostKeysTest(ServedCase):
    kind = sshd_fixture.HostKeys

    def test_only_the_fixture_key_logs_in_and_a_refusal_asks_nothing(self):
        self.assertEqual(self.members["privateKeyPath"], self.path("user"))
        keys = FixtureFolder("/tmp/kv-keys-")
        self.addCleanup(keys.remove)
        stranger = ssh_keys.generate(keys, "stranger")
        admitted = self.client.ssh("printf in", self.members["privateKeyPath"])
        self.assertEqual((admitted.returncode, admitted.stdout), (0, b"in"), admitted.stderr)
        refused = self.client.ssh("printf in", stranger.path)
        self.assertEqual(refused.returncode, 255)
        self.assertIn(b"Permission denied (publickey)", refused.stderr)

    def test_the_forwarded_agent_signs_for_user_pub_on_the_server(self):
        holding, empty = self.agent("holding.sock"), self.agent("empty.sock")
        self.assertEqual(holding.ssh_add(self.members["privateKeyPath"]).returncode, 0)
        probe = f"/usr/bin/ssh-add -T '{self.path('user.pub')}'"
        for name, agent, signs in (("an agent with the key", holding.socket, True),
                                   ("an agent without it", empty.socket, False),
                                   ("no forwarding", None, False)):
            with self.subTest(name):
                done = self.client.ssh(probe, self.members["privateKeyPath"], agent=agent)
                self.assertEqual(done.returncode == 0, signs, done.stderr)

    def test_a_command_reads_its_input_without_a_terminal_and_its_end_ends_the_session(self):
        done = self.client.ssh('read line; tty; printf "got %s\\n" "$line"; exit 3',
                               self.members["privateKeyPath"], given=b"a line\nnever read\n")
        self.assertEqual((done.returncode, done.stdout), (3, b"not a tty\ngot a line\n"),
                         done.stderr)

    def test_a_command_outlasts_the_clients_re_exchanges(self):
        self.assertCommandOutlastsReExchanges()

    def test_a_session_that_asks_for_a_terminal_gets_one(self):
        done = self.client.ssh("tty", self.members["privateKeyPath"], terminal=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, rb"^/dev/pts/\d+\r\n$")

    def test_sftp_writes_local_paths_in_the_folder_as_the_account(self):
        source = os.path.join(self.scratch, "source.bin")
        payload = bytes(range(256)) * 64 + b"\r\n\x00\xff"
        with open(source, "wb") as out:
            out.write(payload)
        target = self.path("forwarding-upload.bin")
        done = self.client.sftp(f'put "{source}" "{target}"\n', self.members["privateKeyPath"])
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(target, "rb") as landed:
            self.assertEqual(landed.read(), payload)
        if self.fixture_run.account is not None:
            self.assertEqual(os.stat(target).st_uid, self.fixture_run.account.uid)


class Recorded(sshd_fixture.HostKeys):
    """hostkeys whose forced command notes what sshd gives it in "original", then runs the
    wrapper."""

    def options(self) -> dict:
        recorder = self.folder.path("recorder")
        original = self.folder.path("original")
        with open(recorder, "w", encoding="utf-8") as out:
            out.write(f'#!/bin/sh\nprintf %s "$SSH_ORIGINAL_COMMAND" > {original}\n'
                      f"exec {self.forced_command()}\n")
        self.folder.own(recorder, 0o700)
        return {**super().options(), "ForceCommand": recorder}


class SubsystemTest(ServedCase):
    kind = Recorded

    def test_sshd_hands_the_wrapper_the_sftp_servers_path_for_the_subsystem(self):
        done = self.client.sftp(f'ls "{self.root}"\n', self.members["privateKeyPath"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn(b"user.pub", done.stdout)
        with open(self.path("original"), encoding="utf-8") as original:
            self.assertEqual(original.read(), sshd_fixture.SFTP_SERVER)


class StopTest(ServedCase):
    kind = sshd_fixture.HostKeys

    def test_stop_ends_the_server_and_its_reservation_while_a_connection_is_open(self):
        server = self.fixture.server
        session = subprocess.Popen(
            self.client.login(self.members["privateKeyPath"])
            + ["--", "echo started; while echo tick; do sleep 0.2; done"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(session.stdout.close)
        self.addCleanup(session.wait)
        self.addCleanup(session.kill)
        read_until(session.stdout, b"started\n")
        entry = server.registry.entry(server.port)
        self.assertTrue(os.path.exists(entry))
        pid, port = server.pid, server.port
        server.stop()
        self.assertFalse(alive(pid))
        self.assertFalse(os.path.exists(entry))
        with self.assertRaises(server_process.ServerError):
            server_process.wait_for_ssh_banner(port, 1)


class ScriptedRegistry:
    """Hands out the given ports in order, free or not, as a race with another process would."""

    def __init__(self, handed) -> None:
        self.left = list(handed)
        self.released = []

    def reserve(self) -> ports.Reservation:
        return ports.Reservation(self, self.left.pop(0))

    def release(self, port: int) -> None:
        self.released.append(port)


class TakenPortTest(unittest.TestCase):
    def setUp(self):
        self.account = FakeRun().account
        self.folder = FixtureFolder("/tmp/kv-sshd-", self.account)
        self.addCleanup(self.folder.remove)
        self.options = {"HostKey": [ssh_keys.generate(self.folder, "host").path]}
        real = ports.PortRegistry()
        self.held = [real.reserve() for _ in range(sshd_fixture.START_TRIES + 1)]
        for reservation in self.held:
            self.addCleanup(reservation.release)

    def taken(self, count: int) -> list:
        """`count` held ports with something else listening on each."""
        found = []
        for reservation in self.held[:count]:
            listener = socket.socket()
            self.addCleanup(listener.close)
            listener.bind(("127.0.0.1", reservation.port))
            listener.listen()
            found.append(reservation.port)
        return found

    def test_a_port_taken_before_sshd_binds_it_goes_back_for_another(self):
        (taken,), free = self.taken(1), self.held[1].port
        registry = ScriptedRegistry([taken, free])
        server = sshd_fixture.SshdServer(self.folder, self.account, self.options, registry)
        self.addCleanup(server.stop)
        server.start()
        self.assertEqual((server.port, registry.released), (free, [taken]))
        server_process.wait_for_ssh_banner(server.port)
        server.stop()
        self.assertEqual(registry.released, [taken, free])

    def test_five_taken_ports_are_the_end(self):
        taken = self.taken(sshd_fixture.START_TRIES)
        registry = ScriptedRegistry(taken + [self.held[-1].port])
        server = sshd_fixture.SshdServer(self.folder, self.account, self.options, registry)
        self.addCleanup(server.stop)
        with self.assertRaisesRegex(server_process.ServerError, "no port to bind in 5 tries"):
            server.start()
        self.assertEqual(registry.released, taken)

    def test_an_sshd_that_ends_for_another_reason_is_not_retried(self):
        registry = ScriptedRegistry([self.held[0].port, self.held[1].port])
        broken = {**self.options, "HostKey": [self.folder.path("absent")]}
        server = sshd_fixture.SshdServer(self.folder, self.account, broken, registry)
        self.addCleanup(server.stop)
        with self.assertRaisesRegex(server_process.ServerError, "sshd ended with status"):
            server.start()
        self.assertEqual(registry.left, [self.held[1].port])


class PtyGroupsTest(unittest.TestCase):
    def test_the_tty_group_is_added_only_where_the_mount_does_not_give_it(self):
        try:
            tty = grp.getgrnam("tty").gr_gid
        except KeyError:
            self.skipTest("no tty group here")
        plain = "devpts /dev/pts devpts rw,relatime,mode=600,ptmxmode=000 0 0\n"
        grouped = f"devpts /dev/pts devpts rw,nosuid,gid={tty},mode=620,ptmxmode=000 0 0\n"
        other = "proc /proc proc rw,gid=5 0 0\n"
        cases = [("a mount without the group", plain, [tty]),
                 ("a mount with it", grouped, []),
                 ("the last of two mounts counts", grouped + plain, [tty]),
                 ("the last of two mounts counts, again", plain + grouped, []),
                 ("no terminal mount", other, [tty])]
        folder = FixtureFolder("/tmp/kv-mounts-")
        self.addCleanup(folder.remove)
        for name, text, expected in cases:
            with self.subTest(name):
                path = folder.path("mounts")
                with open(path, "w", encoding="utf-8") as out:
                    out.write(text)
                self.assertEqual(sshd_fixture.pty_groups(path), expected)


class WrapperTest(unittest.TestCase):
    """The wrapper on its own, with what sshd would give it."""

    def wrapped(self, original: str, *arguments: str, given: bytes = b"", **environment):
        return subprocess.run([sshd_fixture.WRAPPER, *arguments], input=given,
                              capture_output=True, timeout=30, check=False,
                              env={"PATH": "/usr/bin:/bin", "SSH_ORIGINAL_COMMAND": original,
                                   **environment})

    def test_each_command_gets_what_its_kind_is_owed(self):
        cases = [
            ("the marker where it is served", "private marker", ("certificates",),
             0, b"CERTIFICATE_AUTH_OK\n"),
            ("the marker elsewhere is a command like any other", "private marker", (),
             127, b""),
            ("a near miss of the marker", "private marker ", ("certificates",), 127, b""),
            ("a command goes to the shell as sent", 'printf "%s|" "$((6*7))" "a b"; exit 5',
             ("certificates",), 5, b"42|a b|"),
        ]
        for name, original, arguments, status, output in cases:
            with self.subTest(name):
                done = self.wrapped(original, *arguments)
                self.assertEqual((done.returncode, done.stdout), (status, output), done.stderr)

    def test_no_command_is_a_shell_with_the_prompt_and_no_start_up_file(self):
        folder = FixtureFolder("/tmp/kv-wrapper-")
        self.addCleanup(folder.remove)
        noisy = folder.path("env")
        with open(noisy, "w", encoding="utf-8") as out:
            out.write("echo STARTUP_FILE_READ\n")
        done = self.wrapped("", given=b"echo $((6*7))\nexit 4\n", ENV=noisy)
        self.assertEqual((done.returncode, done.stdout), (4, b"42\n"), done.stderr)
        self.assertIn(b"TIDEWELL_FIXTURE_READY> ", done.stderr)
        self.assertNotIn(b"STARTUP_FILE_READ", done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
