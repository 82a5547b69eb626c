"""The fixtures' key tools: what ssh-keygen makes, the passphrase-protected OpenSSH copies, the
QKF copies of our quorlet, and fingerprints in the form the scenarios compare."""

import os
import sys
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

warnings.filterwarnings("ignore")  # python3-cryptography's notes on Blowfish, CAST5 and SEED

import asyncssh  # noqa: E402

import ssh_keys  # noqa: E402
from fixture_folder import FixtureFolder  # noqa: E402

BUILD = os.environ.get("KESTRUNE_BUILD_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")
QUORLET = os.path.join(BUILD, "libexec", "kestrune", "quorlet")
PASSPHRASE = "a passphrase for the test, κλειδί"


class KeyToolsTest(unittest.TestCase):
    def setUp(self):
        self.folder = FixtureFolder("/tmp/kv-keys-")
        self.addCleanup(self.folder.remove)

    def test_each_kind_is_a_private_file_with_its_sha256_fingerprint(self):
        for kind, algorithm, bits in (("ed25519", "ssh-ed25519", 256),
                                      ("ecdsa", "ecdsa-sha2-nistp256", 256),
                                      ("rsa", "ssh-rsa", 3072)):
            with self.subTest(kind):
                key = ssh_keys.generate(self.folder, "id_" + kind, kind)
                self.assertEqual(key.algorithm, algorithm)
                self.assertEqual(os.stat(key.path).st_mode & 0o777, 0o600)
                self.assertEqual(key.public_key().key_size if kind != "ed25519" else 256, bits)
                loaded = asyncssh.read_private_key(key.path)
                self.assertEqual(ssh_keys.fingerprint(key), loaded.get_fingerprint("sha256"))
                self.assertRegex(ssh_keys.fingerprint(key), "^SHA256:[A-Za-z0-9+/]{43}$")

    def test_a_protected_copy_opens_with_its_passphrase_only(self):
        key = ssh_keys.generate(self.folder, "plain")
        copy = ssh_keys.protected_copy(self.folder, key, "protected", PASSPHRASE)
        self.assertEqual(os.stat(copy.path).st_mode & 0o777, 0o600)
        with open(copy.path, "rb") as file:
            text = file.read()
        self.assertTrue(text.startswith(b"-----BEGIN OPENSSH PRIVATE KEY-----"))
        opened = asyncssh.import_private_key(text, PASSPHRASE)
        self.assertEqual(opened.export_public_key("openssh").split()[:2],
                         key.public_line.encode().split()[:2])
        refusals = (asyncssh.KeyImportError, asyncssh.KeyEncryptionError)
        for wrong in (None, "another passphrase"):
            with self.subTest(wrong), self.assertRaises(refusals):
                asyncssh.import_private_key(text, wrong)

    def test_a_qkf_copy_holds_the_same_key_unencrypted(self):
        self.assertTrue(os.access(QUORLET, os.X_OK), f"build quorlet first: {QUORLET}")
        key = ssh_keys.generate(self.folder, "plain")
        copy = ssh_keys.qkf_copy(self.folder, key, "plain.qkf", QUORLET)
        self.assertEqual(os.stat(copy.path).st_mode & 0o777, 0o600)
        with open(copy.path, encoding="utf-8") as file:
            self.assertEqual(file.readline().split(), ["Morva-User-Key-File-3:", "ssh-ed25519"])
            self.assertEqual(file.readline(), "Encryption: none\n")
        listed = ssh_keys.run_tool(QUORLET, copy.path, "-L").split()
        self.assertEqual(listed[:2], key.public_line.split()[:2])


if __name__ == "__main__":
    unittest.main()
