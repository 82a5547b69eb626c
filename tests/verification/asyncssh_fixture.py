"""The fixture kinds served by our asyncssh server (fixtures/ssh_fixture_server.py), each in a
fresh fixture folder under the host-keys prefix that holds its keys, the server's log, the marker
files the application makes and the description file:
- "sftp-key" {port, privateKeyPath, root, fingerprint}: the account "test" logs in with the
  fixture's key;
- "sftp-password" {port, root, fingerprint, password}: the account's only method is a password
  of six lower-case letters drawn for the run, and reads of files over 1 MiB are always paced.
Each run gets a fresh Ed25519 host key, which no trust store holds.
"""

import os
import secrets

import fixture_constants
import server_process
import ssh_keys
from fixture import Description, Fixture
from fixture_folder import FixtureFolder

PYTHON = "/usr/bin/python3"
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures",
                      "ssh_fixture_server.py")
CONNECTION_FIXTURE = "APP_CONNECTION_FIXTURE_INFO"

# Neither vowels nor hexadecimal digits: a drawn password spells no word and no hex dump.
PASSWORD_LETTERS = "ghjklmnpqrstvwxz"
PASSWORD_LENGTH = 6
LARGE_READS = 1 << 20


def drawn_password() -> str:
    return "".join(secrets.choice(PASSWORD_LETTERS) for _ in range(PASSWORD_LENGTH))


class AsyncsshFixture(Fixture):
    """The server in its own folder. Subclasses say how the account logs in (settings()) and
    what the description holds (members())."""

    def __init__(self, run, parameter=None) -> None:
        super().__init__(run, parameter)
        self.folder = self.server = None

    def start(self) -> None:
        self.folder = FixtureFolder(fixture_constants.HOST_KEYS_FIXTURE_PREFIX, self.run.account)
        self.host_key = ssh_keys.generate(self.folder, "host_ed25519")
        self.prepare()
        settings = {"user": fixture_constants.FIXTURE_USER, "hostKeys": [self.host_key.path],
                    "control": self.folder.root, "clientKeys": [], "password": None,
                    **self.settings()}
        self.server = server_process.ServerProcess(
            [PYTHON, SERVER], settings, self.folder.path("server.log"), self.run.account,
            cwd=self.folder.root)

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

    def description(self) -> Description:
        members = {"port": self.server.port, "root": self.folder.root,
                   "fingerprint": ssh_keys.fingerprint(self.host_key), **self.members()}
        return Description(CONNECTION_FIXTURE, self.folder.root, members)

    def stop(self) -> None:
        if self.server:
            self.server.stop()
        if self.folder:
            self.folder.remove()


class SftpKey(AsyncsshFixture):
    def prepare(self) -> None:
        self.client_key = ssh_keys.generate(self.folder, "id_ed25519")

    def settings(self) -> dict:
        return {"clientKeys": [self.client_key.path + ".pub"]}

    def members(self) -> dict:
        return {"privateKeyPath": self.client_key.path}


class SftpPassword(AsyncsshFixture):
    def prepare(self) -> None:
        self.password = drawn_password()

    def settings(self) -> dict:
        return {"password": self.password, "largeReads": LARGE_READS}

    def members(self) -> dict:
        return {"password": self.password}


KINDS = {
    "sftp-key": SftpKey,
    "sftp-password": SftpPassword,
}
