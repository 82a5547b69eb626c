"""The sshd variants against OpenSSH's own client: the RSA host key that "hostkeys-rsa" describes
and a command that outlasts the client's re-exchanges; the shell prompt, the client's TERM,
compression and each shell-prompt description; the exchanges and ciphers of "kex"; the shell of
"options-live" with and without a terminal; and the destination's download and commands.
"""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import ssh_keys  # noqa: E402
import sshd_variants  # noqa: E402
from fixture_testing import (LIMIT, ServedCase, line_fingerprint, read_until,  # noqa: E402
                             scanned, served_key, started)

PROMPT = b"TIDEWELL_FIXTURE_READY> "
PTY_PROBE = (b"printf '\\n'; if test -t 0; then printf 'REMOTE_%s_YES\\n' PTY; "
             b"else printf 'REMOTE_%s_NO\\n' PTY; fi; exit\n")


class RsaHostKeysTest(ServedCase):
    kind = sshd_variants.RsaHostKeys
    host_key = "rsa"  # the client pins the described fingerprint, so it must be the RSA key's

    def test_the_trust_line_is_the_presented_rsa_keys_and_ed25519_is_offered_beside_it(self):
        port = self.members["port"]
        cached = self.members["cachedKey"]
        self.assertEqual(cached, ssh_keys.cache_line(served_key(port, "rsa"), port))
        self.assertTrue(cached.startswith(f"rsa2@{port}:127.0.0.1 0x"), cached)
        self.assertEqual(cached.count("\n"), 1)
        self.assertTrue(cached.endswith("\n"))
        self.assertNotIn("\r", cached)
        self.assertEqual(scanned(port, "ed25519").split()[1:2], ["ssh-ed25519"])

    def test_a_command_without_a_terminal_outlasts_the_clients_re_exchanges(self):
        self.assertCommandOutlastsReExchanges()


class ShellPromptTest(ServedCase):
    kind = sshd_variants.ShellPrompt
    parameter = "transport-preferences"

    def test_the_terminal_shell_prompts_first_and_sees_the_clients_term(self):
        shell = subprocess.Popen(self.client.login(self.members["privateKeyPath"], terminal=True),
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL,
                                 env={**os.environ, "TERM": "tidewell-256_test"})
        self.addCleanup(shell.wait)
        self.addCleanup(shell.kill)
        self.addCleanup(shell.stdout.close)
        self.assertEqual(read_until(shell.stdout, PROMPT), PROMPT)
        shell.stdin.write(b"printf '\\nTERM=%s\\n' \"$TERM\"; exit 7\n")
        shell.stdin.close()
        read_until(shell.stdout, b"\r\nTERM=tidewell-256_test\r\n")
        self.assertEqual(shell.wait(LIMIT), 7)

    def test_the_server_compresses_when_the_client_asks(self):
        done = self.client.ssh("printf compressed", self.members["privateKeyPath"],
                               extra=["-v", "-C"])
        self.assertEqual((done.returncode, done.stdout), (0, b"compressed"), done.stderr)
        self.assertIn(b"compression: zlib@openssh.com", done.stderr)


class ShellPromptDescriptionsTest(unittest.TestCase):
    """Each row parameter's description, from a fixture of its own."""

    # parameter -> variable, size limit, the members beside port, privateKeyPath and fingerprint
    CASES = {
        "host-keys": ("APP_HOSTKEY_FIXTURE_INFO", 4096, set()),
        "algorithm": ("APP_ALGORITHM_FIXTURE_INFO", 16384, {"warning", "preferences"}),
        "cached-key": ("APP_ALGORITHM_FIXTURE_INFO", 16384,
                       {"warning", "preferences", "cachedKey"}),
        "transport-preferences": ("APP_CONNECTION_FIXTURE_INFO", 4096, set()),
    }

    def described(self, parameter):
        return started(self, sshd_variants.ShellPrompt, parameter=parameter).description()

    def test_each_parameter_gets_its_variable_members_and_size(self):
        for parameter, (variable, limit, extra) in self.CASES.items():
            with self.subTest(parameter):
                part = self.described(parameter)
                members = part.members
                self.assertEqual(part.variable, variable)
                self.assertEqual(set(members), {"port", "privateKeyPath", "fingerprint"} | extra)
                self.assertLess(len(json.dumps(members, ensure_ascii=False).encode()), limit)
                port = members["port"]
                self.assertEqual(members["fingerprint"],
                                 line_fingerprint(scanned(port, "ed25519")))
                if "warning" in extra:
                    self.assertEqual(members["warning"], parameter)
                    self.assertLess(len(members["preferences"].encode()), 2048)
                if "cachedKey" in extra:
                    self.assertEqual(members["cachedKey"],
                                     ssh_keys.cache_line(served_key(port, "rsa"), port))

    def test_a_parameter_it_does_not_know_is_refused(self):
        with self.assertRaisesRegex(ValueError, "shell-prompt kind takes one of"):
            self.described("algorithms")


class KeyExchangesTest(ServedCase):
    kind = sshd_variants.KeyExchanges

    def test_the_sha1_group_14_exchange_and_the_stock_algorithms_all_log_in(self):
        cases = [
            ("the SHA-1 group 14 exchange", ["-o", "KexAlgorithms=diffie-hellman-group14-sha1"],
             b"kex: algorithm: diffie-hellman-group14-sha1"),
            ("a stock exchange", ["-o", "KexAlgorithms=curve25519-sha256"],
             b"kex: algorithm: curve25519-sha256"),
            ("ChaCha20", ["-c", "chacha20-poly1305@openssh.com"],
             b"cipher: chacha20-poly1305@openssh.com"),
            ("AES", ["-c", "aes128-ctr"], b"cipher: aes128-ctr"),
        ]
        for name, chosen, negotiated in cases:
            with self.subTest(name):
                done = self.client.ssh("printf in", self.members["privateKeyPath"],
                                       extra=["-v", *chosen])
                self.assertEqual((done.returncode, done.stdout), (0, b"in"), done.stderr)
                self.assertIn(negotiated, done.stderr)


class LiveOptionsTest(ServedCase):
    kind = sshd_variants.LiveOptions

    def test_the_shell_has_a_terminal_exactly_when_the_client_asks_for_one(self):
        for terminal, marker, other in ((True, b"\r\nREMOTE_PTY_YES\r\n", b"REMOTE_PTY_NO"),
                                        (False, b"\nREMOTE_PTY_NO\n", b"REMOTE_PTY_YES")):
            with self.subTest(terminal=terminal):
                login = self.client.login(self.members["privateKeyPath"], terminal=terminal,
                                          extra=[] if terminal else ["-T"])
                done = subprocess.run(login, input=PTY_PROBE, capture_output=True,
                                      timeout=LIMIT, check=False)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(marker, done.stdout)
                self.assertNotIn(other, done.stdout)


class ProxyDestinationTest(ServedCase):
    kind = sshd_variants.ProxyDestination

    def test_user_pub_downloads_under_its_own_path_and_printf_commands_run(self):
        source = os.path.join(self.members["root"], "user.pub")
        target = os.path.join(self.scratch, "downloaded.pub")
        done = self.client.sftp(f'get "{source}" "{target}"\n', self.members["privateKeyPath"])
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(source, "rb") as original, open(target, "rb") as downloaded:
            self.assertEqual(downloaded.read(), original.read())
        done = self.client.ssh("printf 'AUTHENTICATED_PROXY_OK\\n'",
                               self.members["privateKeyPath"])
        self.assertEqual((done.returncode, done.stdout), (0, b"AUTHENTICATED_PROXY_OK\n"),
                         done.stderr)


if __name__ == "__main__":
    unittest.main()
