"""The "hostkeys-cache" kind against what its server presents to ssh-keyscan: the export's lines
and fingerprints for the server's own keys, the trust file's form of all five (which holds no
character a registry export would have to escape), and the one RSA line that collides; and a
command without a terminal that outlasts OpenSSH's client's re-exchanges.
"""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import host_key_cache_fixture  # noqa: E402
import ssh_keys  # noqa: E402
from fixture_testing import ServedCase, line_fingerprint, scanned, served_key  # noqa: E402

TRUST_LINE = re.compile(r"(ssh-ed25519|ecdsa-sha2-nistp256|rsa2)@([1-9][0-9]*):([0-9.]+) "
                        r"((?:nistp256,)?0x[0-9a-f]+(?:,0x[0-9a-f]+)+)")
FINGERPRINT = re.compile(r"SHA256:[A-Za-z0-9+/]{43}")
SERVED = {0: "ed25519", 1: "ecdsa", 3: "rsa"}  # index in the export -> the server's key type


class HostKeyCacheTest(ServedCase):
    kind = host_key_cache_fixture.HostKeyCache

    def test_the_servers_lines_and_fingerprints_are_those_of_the_keys_it_presents(self):
        port = self.members["port"]
        for index, kind in SERVED.items():
            with self.subTest(kind):
                self.assertEqual(self.members["caches"][index],
                                 ssh_keys.cache_line(served_key(port, kind), port).rstrip("\n"))
                self.assertEqual(self.members["fingerprints"][index],
                                 line_fingerprint(scanned(port, kind)))

    def test_five_trust_lines_of_their_own_and_one_rsa_line_that_collides(self):
        caches, fingerprints = self.members["caches"], self.members["fingerprints"]
        conflict = self.members["conflict"]
        self.assertEqual((len(caches), len(fingerprints)), (5, 5))
        for line in caches + [conflict]:
            self.assertRegex(line, f"^{TRUST_LINE.pattern}$")
        for fingerprint in fingerprints:
            self.assertRegex(fingerprint, f"^{FINGERPRINT.pattern}$")
        identities = [line.split(" ")[0] for line in caches]
        self.assertEqual(len(set(identities)), 5, identities)
        self.assertEqual(len(set(fingerprints)), 5, fingerprints)
        self.assertNotEqual(TRUST_LINE.match(caches[2]).group(3), "127.0.0.1")
        self.assertEqual(conflict.split(" ")[0], f"rsa2@{self.members['port']}:127.0.0.1")
        self.assertEqual(conflict.split(" ")[0], identities[3])
        self.assertNotEqual(conflict, caches[3])

    def test_a_command_without_a_terminal_outlasts_the_clients_re_exchanges(self):
        self.assertCommandOutlastsReExchanges()


if __name__ == "__main__":
    unittest.main()
