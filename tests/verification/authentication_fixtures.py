"""The authentication kinds of our asyncssh server, which accept only "test" from 127.0.0.1 with
the shared secrets of fixture_constants.py, and the jump host.
- "auth-password", "auth-kbdint", "auth-encrypted-key" {port, privateKeyPath, fingerprint,
  authentication?} in APP_AUTH_FIXTURE_INFO: the password alone (no keyboard-interactive); two
  keyboard-interactive rounds, an echoed question and a hidden password, then a round with no
  prompt but a text to show; or the passphrase-protected key "privateKeyPath" alone. The key is
  described in every mode. Sessions run commands and a PTY shell.
- "jump-host" (row parameter "key" or "password"): a second server with its own host key for the
  jump user, with the passphrase-protected key "jumpKeyPath" or the jump password. It forwards
  only to the host and port of the run's destination, the fixture that holds the connection
  description, and adds {jumpPort, jumpFingerprint, jumpKeyPath?} to that description.
"""

import fixture_constants
import fixture_descriptions
import ssh_keys
from asyncssh_fixture import CONNECTION_FIXTURE, AsyncsshFixture
from fixture import Description

AUTH_FIXTURE = "APP_AUTH_FIXTURE_INFO"
DESTINATION_HOST = "127.0.0.1"

KEYBOARD_ROUNDS = [
    [["Fixture questions", "Answer both to log in.", "",
      [["Fixture word: ", True], ["Password: ", False]]],
     [fixture_constants.KEYBOARD_ANSWER, fixture_constants.AUTHENTICATION_PASSWORD]],
    [["Fixture login", "Both answers were right; nothing more to type.", "", []], []],
]


def destination_port(run, asking) -> int:
    """The port of the run's destination, the fixture that holds the connection description;
    `asking` is the fixture that routes to it, which may come before it in the row."""
    for fixture in run.fixtures:
        part = fixture.description() if fixture is not asking else None
        holds = part and part.variable == CONNECTION_FIXTURE and part.folder
        if holds and "port" in part.members:
            return part.members["port"]
    raise ValueError("the row names no destination before or after the fixture that routes to it")


class AuthenticationFixture(AsyncsshFixture):
    variable = AUTH_FIXTURE
    mode = None  # the description's "authentication", absent for password mode

    def prepare(self) -> None:
        self.plain_key = ssh_keys.generate(self.folder, "plain_ed25519")
        self.client_key = ssh_keys.protected_copy(self.folder, self.plain_key, "id_ed25519",
                                                  fixture_constants.ENCRYPTED_KEY_PASSPHRASE)

    def login(self) -> dict:
        return {}

    def settings(self) -> dict:
        return {"sessions": True, **self.login()}

    def members(self) -> dict:
        mode = {"authentication": self.mode} if self.mode else {}
        return {"privateKeyPath": self.client_key.path, **mode}


class PasswordAuthentication(AuthenticationFixture):
    def login(self) -> dict:
        return {"password": fixture_constants.AUTHENTICATION_PASSWORD}


class KeyboardAuthentication(AuthenticationFixture):
    mode = "keyboard-interactive"

    def login(self) -> dict:
        return {"kbdint": KEYBOARD_ROUNDS}


class EncryptedKeyAuthentication(AuthenticationFixture):
    mode = "encrypted-key"

    def login(self) -> dict:
        return {"clientKeys": [self.plain_key.path + ".pub"]}


class JumpHost(AsyncsshFixture):
    TARGET = "target.json"

    def prepare(self) -> None:
        if self.parameter not in ("key", "password"):
            raise ValueError('the jump host takes "key" or "password"')
        self.jump_key = None
        if self.parameter == "key":
            plain = ssh_keys.generate(self.folder, "plain_jump_ed25519")
            self.jump_key = ssh_keys.protected_copy(self.folder, plain, "jump_ed25519",
                                                    fixture_constants.JUMP_PASSPHRASE)
            self.jump_public = plain.path + ".pub"

    def settings(self) -> dict:
        login = ({"clientKeys": [self.jump_public]} if self.jump_key
                 else {"password": fixture_constants.JUMP_PASSWORD})
        return {**login, "user": fixture_constants.JUMP_USER,
                "forwardTarget": self.folder.path(self.TARGET)}

    def ready(self) -> None:
        super().ready()
        destination = self.destination_port()
        fixture_descriptions.write_json(self.folder.path(self.TARGET),
                                        {"host": DESTINATION_HOST, "port": destination},
                                        self.run.account)

    def destination_port(self) -> int:
        return destination_port(self.run, self)

    def description(self) -> Description:
        members = {"jumpPort": self.server.port,
                   "jumpFingerprint": ssh_keys.fingerprint(self.served_keys[0])}
        if self.jump_key:
            members["jumpKeyPath"] = self.jump_key.path
        return Description(CONNECTION_FIXTURE, None, members)


KINDS = {
    "auth-password": PasswordAuthentication,
    "auth-kbdint": KeyboardAuthentication,
    "auth-encrypted-key": EncryptedKeyAuthentication,
    "jump-host": JumpHost,
}
