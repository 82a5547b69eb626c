"""Our asyncssh server (fixtures/ssh_fixture_server.py) as fixture kinds, each in a fresh fixture
folder under the host-keys prefix that holds its keys, the server's log, the marker files the
application makes and the description file. Each run gets fresh host keys, which no trust store
holds; the description names the first one's fingerprint. The SFTP kinds:
- "sftp-key" {port, privateKeyPath, root, fingerprint}: the account "test" logs in with the
  fixture's key;
- "sftp-password" {port, root, fingerprint, password}: the account's only method is a password
  of six lower-case letters drawn for the run, and reads of files over 1 MiB are always paced.
transport_fixtures.py and authentication_fixtures.py build the other kinds on AsyncsshFixture.
"""

import os
import secrets

import fixture_constants
import server_process
import ssh_keys
from fixture import Description, Fixture
from fixture_folder import FixtureFolder

PYTHON = "/usr/bin/python3"
SERVER = "ssh_fixture_server.py"  # in the run's fixture programs
CONNECTION_FIXTURE = "APP_CONNECTION_FIXTURE_INFO"

# Neither vowels nor hexadecimal digits: a drawn password spells no word and no hex dump.
PASSWORD_LETTERS = "ghjklmnpqrstvwxz"
PASSWORD_LENGTH = 6
LARGE_READS = 1 << 20


def drawn_password() -> str:
    return "".join(secrets.choice(PASSWORD_LETTERS) for _ in range(PASSWORD_LENGTH))


class AsyncsshFixture(Fixture):
    """The server in its own folder. Subclasses name their host keys, say how the account logs in
    and what a session may be (settings()) and add to the description (members())."""

    host_keys = ("ed25519",)  # ssh_keys kinds; the first is the fingerprinted one
    variable = CONNECTION_FIXTURE
    log_name = "server.log"

    def __init__(self, run, parameter=None) -> None:
        super().__init__(run, parameter)
        self.folder = self.server = None
        self.served_keys = []

    def start(self) -> None:
        self.folder = FixtureFolder(fixture_constants.HOST_KEYS_FIXTURE_PREFIX, self.run.account)
        self.served_keys = [ssh_keys.generate(self.folder, "host_" + kind, kind)
                            for kind in self.host_keys]
        self.prepare()
        settings = {"user": fixture_constants.FIXTURE_USER,
                    "hostKeys": [key.path for key in self.served_keys],
                    "control": self.folder.root, **self.settings()}
        self.server = server_process.ServerProcess(
            [PYTHON, os.path.join(self.run.fixture_programs, SERVER)], settings,
            self.folder.path(self.log_name), self.run.account, cwd=self.folder.root)

    def prepare(self) -> None:
        """Makes the kind's own keys or secrets in the folder."""

    def settings(self) -> dict:
        return {}

    def members(self) -> dict:
        return {}

    def ready(self) -> None:
        server_process.wait_for_ssh_banner(self.server.port)

    def pids(self) -> list:
        return [self.server.pid] if self.server else []

    def logs(self) -> list:
        return [self.folder.path(self.log_name)] if self.folder else []

    def description(self) -> Description:
        members = {"port": self.server.port,
                   "fingerprint": ssh_keys.fingerprint(self.served_keys[0]), **self.members()}
        return Description(self.variable, self.folder.root, members)

    def stop(self) -> None:
        if self.server:
            self.server.stop()
        if self.folder:
            self.folder.remove()


class ClientKeyLogin(AsyncsshFixture):
    """The account logs in with a fresh key of the fixture's, named "privateKeyPath"."""

    def prepare(self) -> None:
        self.client_key = ssh_keys.generate(self.folder, "id_ed25519")

    def settings(self) -> dict:
        return {"clientKeys": [self.client_key.path + ".pub"]}

    def members(self) -> dict:
        return {"privateKeyPath": self.client_key.path}


class SftpKey(ClientKeyLogin):
    def settings(self) -> dict:
        return {**super().settings(), "sftp": True}

    def members(self) -> dict:
        return {**super().members(), "root": self.folder.root}


class SftpPassword(AsyncsshFixture):
    def prepare(self) -> None:
        self.password = drawn_password()

    def settings(self) -> dict:
        return {"password": self.password, "largeReads": LARGE_READS, "sftp": True}

    def members(self) -> dict:
        return {"password": self.password, "root": self.folder.root}


KINDS = {
    "sftp-key": SftpKey,
    "sftp-password": SftpPassword,
}
