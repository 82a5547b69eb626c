"""The authentication kinds and the jump host against a python3-asyncssh client: which methods
each offers, the keyboard-interactive rounds, the encrypted key, and a jump host that forwards
only to the run's destination."""

import asyncio
import os
import sys
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

warnings.filterwarnings("ignore")  # python3-cryptography's notes on Blowfish, CAST5 and SEED

import asyncssh  # noqa: E402

import asyncssh_fixture  # noqa: E402
import authentication_fixtures as kinds  # noqa: E402
import fixture_constants as shared  # noqa: E402
import fixture_descriptions  # noqa: E402
from asyncssh_fixture_test import FakeRun, ServedCase  # noqa: E402


class Rounds(asyncssh.SSHClient):
    """Answers keyboard-interactive rounds from a list and notes each one it was sent."""

    def __init__(self, answers) -> None:
        self.answers = list(answers)
        self.seen = []

    def kbdint_auth_requested(self):
        return ""

    def kbdint_challenge_received(self, name, instructions, lang, prompts):
        self.seen.append((name, instructions, list(prompts)))
        if not prompts:
            return []
        return self.answers.pop(0) if self.answers else None  # None gives up


class AuthenticationCase(ServedCase):
    kind = None

    def methods(self) -> list:
        return self.serve(asyncssh.get_server_auth_methods("127.0.0.1", self.members["port"],
                                                           username="test"))

    def logs_in(self, **options) -> bool:
        async def attempt():
            try:
                async with self.connect(**options) as connection:
                    ran = await connection.run("printf AUTH_OK")
                    return ran.stdout == "AUTH_OK"
            except asyncssh.PermissionDenied:
                return False

        return self.serve(attempt())


class AuthenticationModesTest(AuthenticationCase):
    def test_each_mode_offers_its_one_method_and_takes_only_its_secret(self):
        def password(secret, user="test"):
            return lambda members: {"username": user, "client_keys": None, "password": secret}

        def encrypted_key(user="test"):
            return lambda members: {"username": user, "client_keys": [members["privateKeyPath"]],
                                    "passphrase": shared.ENCRYPTED_KEY_PASSPHRASE}

        cases = [
            (kinds.PasswordAuthentication, None, ["password"],
             password(shared.AUTHENTICATION_PASSWORD),
             [password(shared.AUTHENTICATION_PASSWORD[::-1]),
              password(shared.AUTHENTICATION_PASSWORD, "root")]),
            (kinds.EncryptedKeyAuthentication, "encrypted-key", ["publickey"], encrypted_key(),
             [encrypted_key("root"), password(shared.AUTHENTICATION_PASSWORD)]),
        ]
        for kind, mode, methods, accepted, refused in cases:
            with self.subTest(kind.__name__):
                fixture = self.start(kind)
                self.assertEqual(self.members.get("authentication"), mode)
                self.assertEqual(self.methods(), methods)
                self.assertTrue(self.logs_in(**accepted(self.members)))
                for number, options in enumerate(refused):
                    self.assertFalse(self.logs_in(**options(self.members)), number)
                path = fixture_descriptions.write(fixture.folder.root, self.members)
                self.assertLess(os.path.getsize(path), 4096)
                self.assertNoSecretIn(fixture.folder.path("server.log"))

    def assertNoSecretIn(self, path: str) -> None:
        with open(path, encoding="utf-8", errors="replace") as log:
            text = log.read()
        for name in ("AUTHENTICATION_PASSWORD", "KEYBOARD_ANSWER", "ENCRYPTED_KEY_PASSPHRASE",
                     "JUMP_PASSWORD", "JUMP_PASSPHRASE"):
            self.assertNotIn(getattr(shared, name), text, name)

    def test_keyboard_interactive_sends_two_rounds_the_second_with_its_text(self):
        fixture = self.start(kinds.KeyboardAuthentication)
        self.assertEqual(self.members["authentication"], "keyboard-interactive")
        self.assertEqual(self.methods(), ["keyboard-interactive"])
        right = [[shared.KEYBOARD_ANSWER, shared.AUTHENTICATION_PASSWORD]]
        wrong = [[shared.KEYBOARD_ANSWER, shared.JUMP_PASSWORD]]
        outcomes = {}
        for name, answers in (("right", right), ("wrong", wrong)):
            client = Rounds(answers)
            outcomes[name] = (self.logs_in(client_keys=None, client_factory=lambda: client),
                              client.seen)
        logged_in, rounds = outcomes["right"]
        self.assertTrue(logged_in)
        self.assertEqual(len(rounds), 2, rounds)
        self.assertEqual([echo for _, echo in rounds[0][2]], [True, False])
        name, instructions, prompts = rounds[1]
        self.assertEqual(prompts, [])
        self.assertTrue(name or instructions, "the last round has nothing to show")
        self.assertFalse(outcomes["wrong"][0])
        self.assertNoSecretIn(fixture.folder.path("server.log"))


class JumpHostTest(AuthenticationCase):
    def start_route(self, parameter: str):
        """A jump host started before its destination, as rows order them."""
        run = FakeRun()
        run.fixtures = []
        jump = kinds.JumpHost(run, parameter)
        destination = asyncssh_fixture.SftpKey(run)
        for fixture in (jump, destination):
            run.fixtures.append(fixture)
            self.addCleanup(fixture.stop)
            fixture.start()
        for fixture in run.fixtures:
            fixture.ready()
        self.members = {**destination.description().members, **jump.description().members}

    def forwards(self, port: int, **login) -> str:
        """"forwarded", "refused" (the target) or "denied" (the login)."""
        async def attempt():
            try:
                async with asyncssh.connect("127.0.0.1", self.members["jumpPort"],
                                            username=shared.JUMP_USER, known_hosts=None,
                                            agent_path=None, **login) as jump:
                    try:
                        reader, writer = await jump.open_connection("127.0.0.1", port)
                    except asyncssh.ChannelOpenError:
                        return "refused"
                    banner = await reader.readline()
                    writer.close()
                    return "forwarded" if banner.startswith(b"SSH-2.0-") else "nothing"
            except asyncssh.PermissionDenied:
                return "denied"

        return self.serve(attempt())

    def test_a_key_jump_host_forwards_only_to_the_destination_with_its_key(self):
        self.start_route("key")
        key = self.members["jumpKeyPath"]
        self.assertTrue(key.startswith(shared.HOST_KEYS_FIXTURE_PREFIX))
        self.assertNotEqual(key, self.members["privateKeyPath"])
        login = {"client_keys": [key], "passphrase": shared.JUMP_PASSPHRASE}
        self.assertEqual(self.forwards(self.members["port"], **login), "forwarded")
        self.assertEqual(self.forwards(self.members["jumpPort"], **login), "refused")
        self.assertEqual(self.forwards(22, **login), "refused")
        with self.assertRaises((asyncssh.KeyImportError, asyncssh.KeyEncryptionError)):
            asyncssh.read_private_key(key, "not the passphrase")
        self.assertEqual(self.forwards(self.members["port"], client_keys=None,
                                       password=shared.JUMP_PASSWORD), "denied")

    def test_a_password_jump_host_takes_its_password_only(self):
        self.start_route("password")
        self.assertNotIn("jumpKeyPath", self.members)
        self.assertEqual(self.forwards(self.members["port"], client_keys=None,
                                       password=shared.JUMP_PASSWORD), "forwarded")
        self.assertEqual(self.forwards(self.members["port"], client_keys=None,
                                       password=shared.JUMP_PASSWORD + "q"), "denied")
        self.assertEqual(self.forwards(self.members["port"] + 1, client_keys=None,
                                       password=shared.JUMP_PASSWORD), "refused")


if __name__ == "__main__":
    unittest.main()
