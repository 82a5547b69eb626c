"""The Telnet and Rlogin judges against tiny clients of the test's own: a client that negotiates
or greets as its case says gets the case's marker and an orderly close after its acknowledgement,
one that does not gets nothing and is recorded, and one that floods is read only to the judge's
bound; against the build's trelk with the settings of each case; and the Telnet judges refuse to
start while something answers at the proxy that must never be reached.
"""

import json
import os
import pty
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "helpers",
                                "fixtures"))

import judge_fixtures  # noqa: E402
from fixture_testing import FakeRun, reachable_build, started  # noqa: E402
from sshd_fixture import login_name  # noqa: E402
from trelk_peer import DO, IAC, OLD_ENV, SB, SE, TTYPE, WILL  # noqa: E402

CLIENT_LIMIT = 20  # seconds; the judges give up on a silent client after 10
JUDGE_READ_LIMIT = 64 * 1024  # bytes a judge reads of one connection
SEND_ENVIRONMENT = bytes([IAC, SB, OLD_ENV, 1, IAC, SE])


def environment_reply(user: str, rfc: bool) -> bytes:
    var, value = (0, 1) if rfc else (1, 0)
    return (bytes([IAC, SB, OLD_ENV, 0, var]) + b"USER" + bytes([value]) + user.encode()
            + bytes([IAC, SE]))


def talk(port: int, opening: bytes, answers) -> bytes:
    """Everything the judge at `port` sends until it closes. The client sends `opening` first,
    then each answer (trigger, reply) once, when the trigger has arrived."""
    received, pending = b"", list(answers)
    with socket.create_connection(("127.0.0.1", port), timeout=CLIENT_LIMIT) as client:
        client.sendall(opening)
        while True:
            try:
                data = client.recv(65536)
            except ConnectionResetError:
                break
            if not data:
                break
            received += data
            for trigger, reply in list(pending):
                if trigger in received:
                    client.sendall(reply)
                    pending.remove((trigger, reply))
    return received


def telnet(port: int, key: str, passive: bool, rfc: bool, user: str = "test",
           opening: bytes = b"") -> bytes:
    offers = b"" if passive else bytes([IAC, WILL, TTYPE])
    return talk(port, opening + offers, [
        (bytes([IAC, DO, OLD_ENV]), bytes([IAC, WILL, OLD_ENV])),
        (SEND_ENVIRONMENT, environment_reply(user, rfc)),
        (f"NATIVE_TELNET_{key}_OK".encode(), b"NATIVE_TELNET_ACK\r\n"),
    ])


def rlogin(port: int, key: str, fields) -> bytes:
    greeting = b"\0" + b"".join(field.encode() + b"\0" for field in fields)
    return talk(port, greeting, [(f"NATIVE_RLOGIN_{key}_OK".encode(), b"RLOGIN_NATIVE_ACK\r")])


class JudgeCase(unittest.TestCase):
    kind = None

    def setUp(self):
        self.collected = tempfile.mkdtemp(prefix="kv-collected-")
        self.addCleanup(shutil.rmtree, self.collected)
        self.fixture = started(self, self.kind, FakeRun(self.collected))
        self.ports = self.fixture.description().members["ports"]

    def refusals(self, name: str) -> list:
        """The judges' record, once the kind has stopped."""
        self.fixture.stop()
        path = os.path.join(self.collected, f"{name}-refused.jsonl")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as record:
            return [json.loads(line) for line in record]

    def refused_cases(self, name: str) -> list:
        return sorted(entry["case"] for entry in self.refusals(name))


class TelnetJudgesTest(JudgeCase):
    kind = judge_fixtures.TelnetJudges

    def test_only_the_cases_own_negotiation_and_encoding_earn_the_marker(self):
        cases = [(key, passive, rfc, {}, True)
                 for key, (passive, rfc) in judge_fixtures.TELNET_CASES.items()]
        cases += [
            ("active-rfc", False, False, {}, False),  # BSD codes where RFC 1408 is due
            ("default", False, True, {}, False),  # RFC 1408 codes where BSD is the default
            ("passive-bsd", False, False, {}, False),  # offers before the server spoke
            ("active-bsd", True, False, {}, False),  # silent where offers are due
            ("active-bsd", False, False, {"user": "root"}, False),
            ("proxy-excluded", True, True,
             {"opening": b"CONNECT 127.0.0.1:23 HTTP/1.1\r\n\r\n"}, False),
            ("passive-rfc", True, True, {}, True),  # a second connection, as after a Restart
        ]
        for key, passive, rfc, extra, earns in cases:
            with self.subTest(key=key, passive=passive, rfc=rfc, **extra):
                received = telnet(self.ports[key], key, passive, rfc, **extra)
                self.assertEqual(f"NATIVE_TELNET_{key}_OK".encode() in received, earns,
                                 received)
                if not earns:
                    self.assertNotIn(b"NATIVE_TELNET_", received)
        self.assertEqual(self.refused_cases("telnet-judges"),
                         sorted(key for key, _, _, _, earns in cases if not earns))

    def test_a_client_that_never_acknowledges_is_let_go_within_the_bound(self):
        # The judge waits for the acknowledgement only so long, then closes and records it.
        key = "active-bsd"
        received = talk(self.ports[key], bytes([IAC, WILL, TTYPE]), [
            (bytes([IAC, DO, OLD_ENV]), bytes([IAC, WILL, OLD_ENV])),
            (SEND_ENVIRONMENT, environment_reply("test", False)),
        ])
        self.assertIn(b"NATIVE_TELNET_active-bsd_OK", received)
        self.assertEqual(self.refused_cases("telnet-judges"), [key])


    def test_a_flood_is_read_only_to_the_bound_and_refused_at_once(self):
        # Twice what a judge reads, none of it an offer: the judge stops at its bound and
        # closes, rather than reading on or waiting out its time-out.
        key = "active-bsd"
        began = time.monotonic()
        with socket.create_connection(("127.0.0.1", self.ports[key]),
                                      timeout=CLIENT_LIMIT) as client:
            try:
                client.sendall(b"x" * (2 * JUDGE_READ_LIMIT))
                answer = client.recv(1)
            except ConnectionError:
                answer = b""  # the close with bytes left unread is a reset
        self.assertEqual(answer, b"")
        self.assertLess(time.monotonic() - began, 5)
        (refusal,) = self.refusals("telnet-judges")
        self.assertEqual(refusal["case"], key)
        self.assertEqual(len(bytes.fromhex(refusal["received"])), JUDGE_READ_LIMIT)


class UnreachedProxyTest(unittest.TestCase):
    def test_the_judges_refuse_to_start_while_port_9_answers(self):
        listening = socket.socket()
        self.addCleanup(listening.close)
        try:
            listening.bind(judge_fixtures.UNREACHED_PROXY)
        except OSError:
            self.skipTest("port 9 cannot be bound here")
        listening.listen()
        with self.assertRaisesRegex(OSError, "port 9"):
            started(self, judge_fixtures.TelnetJudges)


class RloginJudgesTest(JudgeCase):
    kind = judge_fixtures.RloginJudges

    def test_only_the_cases_own_greeting_earns_the_marker(self):
        local = login_name(self.fixture.run.account)
        right = {
            "EXPLICIT": ["κ user | ;$'", "remote-test", "vt100/57600"],
            "EMPTY": ["", "remote-test", "xterm/1"],
            "DEFAULT": [local, "remote-test", "vt100/38400"],
            "SPEEDONLY": [local, "remote-test", "xterm/4000000"],
        }
        cases = [(label, fields, True) for label, fields in right.items()]
        cases += [
            ("EXPLICIT", right["EXPLICIT"], True),  # the Restart
            ("EXPLICIT", ["κ user | ;$", "remote-test", "vt100/57600"], False),
            ("EMPTY", ["test", "remote-test", "xterm/1"], False),
            ("DEFAULT", [local, "remote-test", "vt100/9600"], False),
            ("SPEEDONLY", [local, "test", "xterm/4000000"], False),
        ]
        for label, fields, earns in cases:
            with self.subTest(label=label, fields=fields):
                received = rlogin(self.ports[label], label, fields)
                marker = f"NATIVE_RLOGIN_{label}_OK".encode()
                self.assertEqual(marker in received, earns, received)
                if earns:
                    self.assertTrue(received.startswith(b"\0"), received)
        self.assertEqual(self.refused_cases("rlogin-judges"),
                         sorted(label for label, _, earns in cases if not earns))


def trelk(account, arguments, defaults, marker: bytes, answer: bytes):
    """The build's trelk as `account` (as the application runs it) on a terminal of its own,
    with `defaults` as its stored Default Settings; `answer` is typed once `marker` shows.
    Answers its status and its output."""
    storage = tempfile.mkdtemp(prefix="kv-trelk-")
    try:
        sessions = os.path.join(storage, "sessions")
        os.mkdir(sessions, 0o700)
        with open(os.path.join(sessions, "Default%20Settings"), "w", encoding="utf-8") as out:
            out.write("".join(line + "\n" for line in ["Present=1", *defaults]))
        identity = {}
        if account is not None:
            identity = {"user": account.uid, "group": account.gid, "extra_groups": []}
            for path in (storage, sessions, os.path.join(sessions, "Default%20Settings")):
                os.chown(path, account.uid, account.gid)
        master, slave = pty.openpty()
        with os.fdopen(master, "r+b", buffering=0) as terminal:
            process = subprocess.Popen(
                [os.path.join(reachable_build(account), "libexec", "kestrune", "trelk"), *arguments,
                 "127.0.0.1"], stdin=slave, stdout=slave, stderr=slave,
                env={"PATH": "/usr/bin:/bin", "ZIVADURO": storage, "HOME": storage,
                     "TERM": "xterm"}, start_new_session=True, **identity)
            os.close(slave)
            output, deadline = b"", time.monotonic() + CLIENT_LIMIT
            while time.monotonic() < deadline and select.select([terminal], [], [], 1)[0]:
                try:
                    chunk = terminal.read(4096)
                except OSError:  # the terminal's other end has gone
                    break
                if not chunk:
                    break
                if marker not in output and marker in output + chunk:
                    terminal.write(answer)
                output += chunk
            return process.wait(CLIENT_LIMIT), output
    finally:
        shutil.rmtree(storage)


class TrelkAgainstJudgesTest(unittest.TestCase):
    """Each case with the connection helper that its suite runs, set up as the suite's profile
    would set it (here through the helper's stored defaults)."""

    def setUp(self):
        self.collected = tempfile.mkdtemp(prefix="kv-collected-")
        self.addCleanup(shutil.rmtree, self.collected)

    def test_the_helper_earns_every_marker_with_its_cases_settings(self):
        telnet_settings = {
            "active-bsd": [], "passive-rfc": ["PassiveTelnet=1", "RFCEnviron=1"],
            "passive-bsd": ["PassiveTelnet=1"], "active-rfc": ["RFCEnviron=1"], "default": [],
            "proxy-excluded": ["PassiveTelnet=1", "RFCEnviron=1", "ProxyMethod=3",
                               "ProxyHost=127.0.0.1", "ProxyPort=9", "ProxyLocalhost=1",
                               "ProxyExcludeList=127.0.0.1"],
        }
        rlogin_settings = {
            "EXPLICIT": ["LocalUserName=κ user | ;$'", "TerminalSpeed=57600,57600",
                         "TerminalType=vt100"],
            "DEFAULT": ["TerminalType=vt100"],
            "SPEEDONLY": ["TerminalSpeed=4000000,4000000", "TerminalType=xterm"],
        }
        judges = [(judge_fixtures.TelnetJudges, "-telnet", "test", "NATIVE_TELNET_{}_OK",
                   b"NATIVE_TELNET_ACK\r", telnet_settings),
                  (judge_fixtures.RloginJudges, "-rlogin", "remote-test", "NATIVE_RLOGIN_{}_OK",
                   b"RLOGIN_NATIVE_ACK\r", rlogin_settings)]
        run = FakeRun(self.collected)
        for kind, protocol, user, marker, answer, cases in judges:
            fixture = started(self, kind, run)
            ports = fixture.description().members["ports"]
            for key, defaults in cases.items():
                with self.subTest(key):
                    wanted = marker.format(key).encode()
                    status, output = trelk(run.account, [protocol, "-P", str(ports[key]),
                                                         "-l", user], defaults, wanted, answer)
                    self.assertIn(wanted, output)
                    self.assertEqual(status, 0, output)
            fixture.stop()
        self.assertEqual(os.listdir(self.collected), [], "a judge refused the helper")


if __name__ == "__main__":
    unittest.main()
