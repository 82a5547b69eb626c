"""What the sshd fixtures' tests share: a stand-in for the run (its account and the build whose
quorlet it runs), a served fixture per test, a throw-away ssh-agent, and OpenSSH's own client
against the fixture's server, with no configuration, agent or key of this user's, never a
prompt, and the host key pinned only when ssh-keyscan finds the one whose fingerprint the
description names.
"""

import atexit
import functools
import os
import select
import shutil
import subprocess
import tempfile
import time
import unittest

import accounts
import ssh_keys
import suite_run
from reachable_checkout import ReachableCheckout
from sshd_fixture import login_name

BUILD = os.environ.get("KESTRUNE_BUILD_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")
LIMIT = 60  # seconds for one client run on a loaded machine
# Six times a 16 KiB limit of output, then a marker after the re-exchanges it sets off.
RE_EXCHANGED_COMMAND = "tty; head -c 98304 /dev/zero; sleep 0.5; printf 'REKEYED_OK\\n'"


@functools.lru_cache(maxsize=None)
def reachable_fixture_programs(account) -> str:
    """The fixture programs where `account` (None: this user) may run them: the checkout's own,
    or, in a checkout under a closed folder, those of one copy of the tests' folder, made as the
    driver makes it and removed when these tests end."""
    if account is None or not accounts.unreachable(suite_run.FIXTURE_PROGRAMS, account):
        return suite_run.FIXTURE_PROGRAMS
    copy = ReachableCheckout(None)
    atexit.register(copy.remove)
    return copy.fixture_programs


@functools.lru_cache(maxsize=None)
def reachable_build(account) -> str:
    """The build where `account` (None: this user) may run its programs: BUILD itself, or, under a
    closed folder, one copy of its program, libraries and helpers, removed when these tests end."""
    if account is None or not accounts.unreachable(os.path.join(BUILD, "libexec"), account):
        return BUILD
    copy = ReachableCheckout(BUILD)
    atexit.register(copy.remove)
    return os.path.dirname(os.path.dirname(copy.program))


class FakeRun:
    """`collected`: the folder a stopping fixture leaves its findings in; `fixtures`: the row's
    fixtures, which a fixture that routes to a destination searches."""

    def __init__(self, collected: str = None) -> None:
        self.account = accounts.ensure_account() if accounts.driver_is_root() else None
        self.build_dir = BUILD
        self.fixture_programs = reachable_fixture_programs(self.account)
        self.collected = collected
        self.fixtures = []


def started(case: unittest.TestCase, kind, run=None, parameter=None):
    """A fixture of `kind` in `run` (a fresh FakeRun by default), started and answering, and
    stopped when `case` ends."""
    run = run or FakeRun()
    fixture = kind(run, parameter)
    run.fixtures.append(fixture)
    case.addCleanup(fixture.stop)
    fixture.start()
    fixture.ready()
    return fixture


def scanned(port: int, kind: str = "ed25519") -> str:
    """The known-hosts line of the host key of `kind` ("ed25519", "ecdsa", "rsa") that the server
    on 127.0.0.1 at `port` presents, as ssh-keyscan reads it."""
    return ssh_keys.run_tool("ssh-keyscan", "-t", kind, "-p", str(port), "127.0.0.1")


def served_key(port: int, kind: str = "ed25519") -> ssh_keys.Key:
    """That host key as a key of its own (with no file)."""
    return ssh_keys.Key("", scanned(port, kind).split(None, 1)[1].strip())


def line_fingerprint(line: str) -> str:
    """The SHA-256 fingerprint that ssh-keygen gives the key of a known-hosts line."""
    return ssh_keys.run_tool("ssh-keygen", "-lf", "-", "-E", "sha256",
                             given=line.encode()).split()[1]


def pinned_host(port: int, fingerprint: str, known_hosts: str, kind: str = "ed25519") -> None:
    """Writes the server's host key of `kind` to `known_hosts`; raises when its fingerprint is
    not `fingerprint`."""
    scanned_line = scanned(port, kind)
    found = line_fingerprint(scanned_line)
    if found != fingerprint:
        raise AssertionError(f"the server's host key is {found}, not {fingerprint}")
    with open(known_hosts, "w", encoding="ascii") as out:
        out.write(scanned_line)


class Client:
    """ssh and sftp as `run`'s login name to the server that `members` describe; `scratch` is a
    folder of the test's own."""

    def __init__(self, run, members: dict, scratch: str, host_key: str = "ed25519") -> None:
        self.port = members["port"]
        self.user = login_name(run.account)
        self.known_hosts = os.path.join(scratch, "known_hosts")
        pinned_host(self.port, members["fingerprint"], self.known_hosts, host_key)

    def options(self, identity: str, certificate=None, agent=None, extra=()) -> list:
        """`agent` is forwarded; ssh forwards only an agent it may use itself."""
        chosen = ["-o", f'CertificateFile="{certificate}"'] if certificate else []
        forwarded = ["-o", f"IdentityAgent={agent}", "-o", "ForwardAgent=yes"] if agent else [
            "-o", "IdentityAgent=none"]
        return ["-F", "/dev/null", "-o", "BatchMode=yes", "-o", "IdentitiesOnly=yes",
                "-o", f"UserKnownHostsFile={self.known_hosts}",
                "-o", "GlobalKnownHostsFile=/dev/null", "-o", "StrictHostKeyChecking=yes",
                "-o", "ConnectTimeout=20", "-i", identity, *chosen, *forwarded, *extra]

    def login(self, identity: str, certificate=None, agent=None, terminal=False,
              extra=()) -> list:
        """`extra`: further options of ssh's own, before the destination."""
        return ["ssh", *self.options(identity, certificate, agent, extra),
                *(["-tt"] if terminal else []), "-p", str(self.port), f"{self.user}@127.0.0.1"]

    def ssh(self, command: str, identity: str, certificate=None, agent=None, terminal=False,
            given: bytes = b"", extra=()) -> subprocess.CompletedProcess:
        return subprocess.run(self.login(identity, certificate, agent, terminal, extra)
                              + ["--", command], input=given, capture_output=True,
                              timeout=LIMIT, check=False)

    def sftp(self, batch: str, identity: str, certificate=None) -> subprocess.CompletedProcess:
        """`batch` (sftp commands, one a line) run to its end or its first failure."""
        return subprocess.run(["sftp", *self.options(identity, certificate), "-P", str(self.port),
                               "-b", "-", f"{self.user}@127.0.0.1"], input=batch.encode(),
                              capture_output=True, timeout=LIMIT, check=False)

    def shell(self, identity: str, certificate=None) -> subprocess.Popen:
        """An interactive session on a terminal, with its input and output as pipes."""
        return subprocess.Popen(self.login(identity, certificate, terminal=True),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)


def read_until(stream, wanted: bytes, limit: float = LIMIT) -> bytes:
    """What `stream` gives up to and including `wanted`; raises when it ends or the limit passes
    first."""
    seen = b""
    deadline = time.monotonic() + limit
    while wanted not in seen:
        left = deadline - time.monotonic()
        chunk = os.read(stream.fileno(), 4096) if left > 0 and select.select(
            [stream], [], [], left)[0] else b""
        if not chunk:
            raise AssertionError(f"{wanted!r} did not arrive; only {seen!r}")
        seen += chunk
    return seen


class ThrowAwayAgent:
    """An ssh-agent of the test's own on the socket `name` in `scratch`."""

    def __init__(self, scratch: str, name: str) -> None:
        self.socket = os.path.join(scratch, name)
        self.process = subprocess.Popen(["ssh-agent", "-D", "-a", self.socket],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + LIMIT
        while not os.path.exists(self.socket):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("ssh-agent did not start")
            time.sleep(0.02)

    def ssh_add(self, *arguments: str) -> subprocess.CompletedProcess:
        return subprocess.run(["ssh-add", *arguments], capture_output=True, text=True,
                              env={**os.environ, "SSH_AUTH_SOCK": self.socket}, timeout=LIMIT,
                              check=False)

    def stop(self) -> None:
        self.process.kill()
        self.process.wait()


class ServedCase(unittest.TestCase):
    """A test against a fresh fixture of `kind` with the row parameter `parameter`, started and
    answering, with a scratch folder and a client that trusts its host key of `host_key`, the
    type of the described fingerprint."""

    kind = None
    parameter = None
    host_key = "ed25519"

    def setUp(self):
        self.fixture_run = FakeRun()
        self.fixture = started(self, self.kind, self.fixture_run, self.parameter)
        self.members = self.fixture.description().members
        self.root = self.fixture.folder.root
        self.scratch = tempfile.mkdtemp(prefix="kv-client-")
        self.addCleanup(shutil.rmtree, self.scratch)
        self.client = Client(self.fixture_run, self.members, self.scratch, self.host_key)

    def agent(self, name: str = "agent.sock") -> ThrowAwayAgent:
        agent = ThrowAwayAgent(self.scratch, name)
        self.addCleanup(agent.stop)
        return agent

    def path(self, name: str) -> str:
        return os.path.join(self.root, name)

    def assertCommandOutlastsReExchanges(self) -> None:
        """A command without a terminal gets all of its output across the client's re-exchanges
        at a 16 KiB limit: the first exchange and at least one more, since ssh checks its limit
        only between reads, and output that arrives at once may take one where six were due."""
        done = self.client.ssh(RE_EXCHANGED_COMMAND, self.members["privateKeyPath"],
                               extra=["-v", "-o", "RekeyLimit=16K"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, b"not a tty\n" + bytes(98304) + b"REKEYED_OK\n")
        self.assertGreaterEqual(done.stderr.count(b"SSH2_MSG_NEWKEYS received"), 2, done.stderr)
