"""OpenSSH sshd as a fixture server, and the "hostkeys" kind on it. The server runs as the run's
account (a non-root sshd logs in only its own user) on 127.0.0.1 at a port of the registry
(ports.py), from a configuration in its fixture folder: that folder's host keys and authorized
keys, public keys only, no PAM, no message of the day, the SFTP server under local paths, and
whatever the kind adds. It is ready once its banner arrives, and stopped by its pid. Kinds that
need the forced-command wrapper (fixtures/forced_command.sh) take a copy into their folder.

"hostkeys" {port, privateKeyPath, root, fingerprint}: the account logs in with the unencrypted
OpenSSH key "user" (and "user.pub") of the folder, may forward its agent, and runs commands
without a terminal, or a shell with one; either side may start a repeat key exchange.
"""

import grp
import os
import pwd
import shutil
import subprocess
import time

import fixture_constants
import ports
import server_process
import ssh_keys
from asyncssh_fixture import AsyncsshFixture
from fixture_folder import FixtureFolder

SSHD = "/usr/sbin/sshd"
SFTP_SERVER = "/usr/lib/openssh/sftp-server"
WRAPPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures",
                       "forced_command.sh")
WRAPPER_NAME = "forced-command"
START_TRIES = 5  # ports tried when another process takes one before sshd binds it
START_LIMIT = 60.0  # seconds for sshd to listen on a loaded machine
STOP_LIMIT = 2.0  # seconds between SIGTERM and SIGKILL
POLL = 0.02
# sshd builds each session's environment itself; nothing of the driver's reaches it.
SERVER_ENVIRONMENT = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin"}


def login_name(account) -> str:
    """The one user the server lets in: the run's account, or this user without one."""
    return account.name if account is not None else pwd.getpwuid(os.geteuid()).pw_name


def pty_groups(mounts: str = "/proc/self/mounts") -> list:
    """The tty group, when the pseudo-terminal mount does not give new terminals that group
    itself: a non-root sshd hands each terminal to it and ends the session when it may not."""
    try:
        tty = grp.getgrnam("tty").gr_gid
    except KeyError:
        return []
    options = []
    with open(mounts, encoding="utf-8") as table:
        for line in table:
            fields = line.split()
            if len(fields) > 3 and fields[1:3] == ["/dev/pts", "devpts"]:
                options = fields[3].split(",")  # the last mount there is the one in force
    return [] if f"gid={tty}" in options else [tty]


def base_options(folder: FixtureFolder, port: int) -> dict:
    return {
        "ListenAddress": "127.0.0.1",
        "Port": str(port),
        "PidFile": folder.path("sshd.pid"),
        "UsePAM": "no",
        "StrictModes": "no",
        "AuthorizedKeysFile": folder.path("authorized_keys"),
        # A refused login ends the client without a prompt.
        "PubkeyAuthentication": "yes",
        "PasswordAuthentication": "no",
        "KbdInteractiveAuthentication": "no",
        "AuthenticationMethods": "publickey",
        "PrintMotd": "no",
        "PrintLastLog": "no",
        "Subsystem": f"sftp {SFTP_SERVER}",
        "AllowAgentForwarding": "no",
        "AllowTcpForwarding": "no",
        "X11Forwarding": "no",
        # Each connection's sessions and closes, for the log a failed run keeps.
        "LogLevel": "VERBOSE",
    }


def configuration(options: dict) -> str:
    """sshd_config text: one line per value, a list giving one line for each of its values."""
    lines = []
    for keyword, value in options.items():
        for one in value if isinstance(value, list) else [value]:
            lines.append(f"{keyword} {one}\n")
    return "".join(lines)


class SshdServer:
    """sshd in `folder` as `account` with the base options and `options` over them; its log is
    the folder's "sshd.log"."""

    LOG_NAME = "sshd.log"

    def __init__(self, folder: FixtureFolder, account, options: dict, registry=None) -> None:
        self.folder = folder
        self.account = account
        self.options = options
        self.registry = registry or ports.PortRegistry()
        self.process = self.reservation = None
        self.log_path = folder.path(self.LOG_NAME)

    @property
    def port(self) -> int:
        return self.reservation.port

    @property
    def pid(self) -> int:
        return self.process.pid

    def start(self) -> None:
        """Returns once sshd listens; raises, with nothing of it left, when it does not."""
        try:
            for _ in range(START_TRIES):
                self.reservation = self.registry.reserve()
                self.spawn()
                if self.listening():
                    return
                self.reservation.release()
                self.reservation = None
            raise server_process.ServerError(
                f"sshd found no port to bind in {START_TRIES} tries{self.log_tail()}")
        except BaseException:
            self.stop()
            raise

    def spawn(self) -> None:
        path = self.folder.path("sshd_config")
        with open(path, "w", encoding="utf-8") as out:
            out.write(configuration({**base_options(self.folder, self.port), **self.options}))
        self.folder.own(path)
        identity = {}
        if self.account is not None:
            identity = {"user": self.account.uid, "group": self.account.gid,
                        "extra_groups": pty_groups()}
        with open(self.log_path, "wb") as log:
            self.folder.own(self.log_path)
            self.process = subprocess.Popen([SSHD, "-D", "-e", "-f", path],
                                            stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            cwd=self.folder.root, env=SERVER_ENVIRONMENT,
                                            **identity)

    def log_text(self) -> str:
        try:
            with open(self.log_path, "rb") as log:
                return log.read().decode(errors="replace")
        except OSError:
            return ""

    def log_tail(self) -> str:
        lines = self.log_text().strip().splitlines()
        return f": {lines[-1]}" if lines else ""

    def listening(self) -> bool:
        """True once sshd says it listens on its port; False when it ended because the port was
        taken; raises on any other end and at the limit."""
        listening = f"Server listening on 127.0.0.1 port {self.port}."
        deadline = time.monotonic() + START_LIMIT
        while listening not in self.log_text():
            if self.process.poll() is not None:
                if f"Bind to port {self.port} on 127.0.0.1 failed" in self.log_text():
                    return False
                raise server_process.ServerError(
                    f"sshd ended with status {self.process.returncode}{self.log_tail()}")
            if time.monotonic() >= deadline:
                raise server_process.ServerError(f"sshd did not listen within {START_LIMIT:g} s")
            time.sleep(POLL)
        return True

    def stop(self) -> None:
        """SIGTERM to the server, SIGKILL after the limit; then its port goes back. The
        connections it served run in sessions of their own, which the run's end sweeps."""
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(STOP_LIMIT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.reservation is not None:
            self.reservation.release()
            self.reservation = None


class SshdFixture(AsyncsshFixture):
    """A kind served by sshd in place of our asyncssh server, in the same kind of folder with the
    same fresh host keys, probe, description and stop. Subclasses make their keys (prepare()),
    add sshd options (options()) and description members (members())."""

    prefix = fixture_constants.HOST_KEYS_FIXTURE_PREFIX
    log_name = SshdServer.LOG_NAME

    def start(self) -> None:
        self.folder = FixtureFolder(self.prefix, self.run.account)
        self.served_keys = [ssh_keys.generate(self.folder, "host_" + kind, kind)
                            for kind in self.host_keys]
        self.prepare()
        server = SshdServer(self.folder, self.run.account,
                            {"HostKey": [key.path for key in self.served_keys], **self.options()})
        server.start()
        self.server = server

    def options(self) -> dict:
        return {}

    def authorize(self, *keys) -> None:
        self.folder.write_private("authorized_keys",
                                  "".join(key.public_line + "\n" for key in keys).encode())

    def forced_command(self, *arguments: str) -> str:
        """The ForceCommand value that runs the wrapper with `arguments`, from a copy in the
        folder that the account may run wherever the checkout lies."""
        path = self.folder.path(WRAPPER_NAME)
        shutil.copyfile(WRAPPER, path)
        self.folder.own(path, 0o700)
        return " ".join((path,) + arguments)


class UserKeyLogin(SshdFixture):
    """The account logs in with the unencrypted OpenSSH key "user" (and "user.pub") of the
    folder, described as "privateKeyPath"."""

    def prepare(self) -> None:
        self.client_key = ssh_keys.generate(self.folder, "user")
        self.authorize(self.client_key)

    def members(self) -> dict:
        return {"privateKeyPath": self.client_key.path}


class HostKeys(UserKeyLogin):
    def options(self) -> dict:
        return {"AllowAgentForwarding": "yes"}

    def members(self) -> dict:
        return {**super().members(), "root": self.folder.root}


KINDS = {"hostkeys": HostKeys}
