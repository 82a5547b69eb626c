"""The "certificates" kind against OpenSSH's own client: what its files are, that only an unexpired
certificate of its authority logs in and never with a prompt, the marker, SFTP and the shell
through the wrapper; and that Debian's ssh-add keeps listing a certificate past its end, which
the scenario's grace window relies on.
"""

import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import certificate_fixture  # noqa: E402
import ssh_keys  # noqa: E402
from fixture_testing import ServedCase, read_until  # noqa: E402
from sshd_fixture import login_name  # noqa: E402

GOOD = "good cert κ ;$.pub"
PROMPT = b"TIDEWELL_FIXTURE_READY> "


def certificate_facts(path: str) -> dict:
    """What `ssh-keygen -L` says of a certificate: its kind, key, authority and principals."""
    printed = ssh_keys.run_tool("ssh-keygen", "-L", "-f", path)
    return {"kind": re.search(r"Type: \S+ (user|host) certificate", printed).group(1),
            "key": re.search(r"Public key: \S+ (SHA256:\S+)", printed).group(1),
            "authority": re.search(r"Signing CA: \S+ (SHA256:\S+)", printed).group(1),
            "principals": re.search(r"Principals: *\n((?:\s{16}\S+\n)*)", printed).group(1).split()}


class CertificatesTest(ServedCase):
    kind = certificate_fixture.Certificates

    def fingerprint(self, name: str) -> str:
        return ssh_keys.run_tool("ssh-keygen", "-lf", self.path(name), "-E", "sha256").split()[1]

    def test_the_folder_holds_what_the_scenario_reads_and_not_what_it_makes(self):
        self.assertTrue(self.root.startswith("/tmp/tidewell-certificates-"), self.root)
        self.assertEqual(set(self.members), {"root", "port", "username", "fingerprint"})
        self.assertEqual(self.members["username"], login_name(self.fixture_run.account))
        names = set(os.listdir(self.root))
        for name in ("user.qkf", "user.pub", "ca", "remote", *certificate_fixture.CERTIFICATES,
                     *(f"{kind}.qkf" for kind in ("rsa", "p256", "p384", "p521"))):
            self.assertIn(name, names)
        for name in ("missing.pub", "user-cert.pub", "untrusted-ca", "other"):
            self.assertNotIn(name, names)
        self.assertTrue(os.path.isdir(self.path("remote")))
        owner = self.fixture_run.account.uid if self.fixture_run.account else os.getuid()
        self.assertEqual((os.stat(self.path("ca")).st_mode & 0o777,
                          os.stat(self.path("ca")).st_uid), (0o600, owner))
        with open(self.path("user.qkf"), encoding="utf-8") as qkf:
            self.assertEqual(qkf.readlines()[1], "Encryption: none\n")

    def test_each_certificate_is_what_its_name_says(self):
        user, trusted = self.fingerprint("user.pub"), self.fingerprint("ca.pub")
        principal = [self.members["username"]]
        for name, kind, key, authority, principals in (
                (GOOD, "user", user, trusted, principal),
                ("expired.pub", "user", user, trusted, principal),
                ("future.pub", "user", user, trusted, principal),
                ("host-certificate.pub", "host", user, trusted, ["127.0.0.1"]),
                ("rsa-certificate.pub", "user", self.fingerprint("rsa.pub"), trusted, principal)):
            with self.subTest(name):
                self.assertEqual(certificate_facts(self.path(name)),
                                 {"kind": kind, "key": key, "authority": authority,
                                  "principals": principals})
        mismatch, untrusted = (certificate_facts(self.path(name))
                               for name in ("mismatch.pub", "untrusted.pub"))
        self.assertNotEqual(mismatch["key"], user)
        self.assertEqual((untrusted["key"], untrusted["kind"]), (user, "user"))
        self.assertNotEqual(untrusted["authority"], trusted)

    def test_only_an_unexpired_certificate_of_the_authority_logs_in_and_never_asks(self):
        cases = [
            ("the good certificate", "user", GOOD, True),
            ("the plain key", "user", None, False),
            ("a certificate of another authority", "user", "untrusted.pub", False),
            ("an expired certificate", "user", "expired.pub", False),
            ("a certificate not valid yet", "user", "future.pub", False),
            ("a certificate of another key", "user", "mismatch.pub", False),
            ("a host certificate", "user", "host-certificate.pub", False),
            *((f"the {kind} certificate", kind, f"{kind}-certificate.pub", True)
              for kind in ("rsa", "p256", "p384", "p521")),
        ]
        for name, key, certificate, admitted in cases:
            with self.subTest(name):
                done = self.client.ssh("private marker", self.path(key),
                                       self.path(certificate) if certificate else None)
                if admitted:
                    self.assertEqual((done.returncode, done.stdout),
                                     (0, b"CERTIFICATE_AUTH_OK\n"), done.stderr)
                else:
                    self.assertEqual((done.returncode, done.stdout), (255, b""))
                    self.assertIn(b"Permission denied (publickey)", done.stderr)

    def test_other_commands_run_as_sent_and_sftp_uploads_into_remote(self):
        done = self.client.ssh('printf "%s|" "$((6*7))" "a b"', self.path("user"), self.path(GOOD))
        self.assertEqual((done.returncode, done.stdout), (0, b"42|a b|"), done.stderr)
        source = os.path.join(self.scratch, "agent-upload.bin")
        payload = b"certificate upload\r\n\x00\xff" * 1000
        with open(source, "wb") as out:
            out.write(payload)
        target = self.path("remote/agent-upload.bin")
        done = self.client.sftp(f'put "{source}" "{target}"\n', self.path("user"), self.path(GOOD))
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(target, "rb") as landed:
            self.assertEqual(landed.read(), payload)

    def test_a_shell_shows_exactly_the_fixture_prompt_first_and_runs_what_is_typed(self):
        shell = self.client.shell(self.path("user"), self.path(GOOD))
        self.addCleanup(shell.wait)
        self.addCleanup(shell.kill)
        self.addCleanup(shell.stderr.close)
        self.addCleanup(shell.stdout.close)
        self.assertEqual(read_until(shell.stdout, PROMPT), PROMPT)
        shell.stdin.write(b"printf '%s\\n' \"$((6*7))\"; exit 6\n")
        shell.stdin.close()
        self.assertIn(b"\r\n42\r\n", read_until(shell.stdout, b"\r\n42\r\n"))
        self.assertEqual(shell.wait(60), 6)


class GraceWindowTest(ServedCase):
    kind = certificate_fixture.Certificates

    def test_the_agent_lists_a_certificate_past_its_end_that_the_server_refuses(self):
        short = os.path.join(self.scratch, "short")
        for suffix in ("", ".pub"):
            shutil.copyfile(self.path("user" + suffix), short + suffix)
        os.chmod(short, 0o600)
        signed = time.time()
        ssh_keys.run_tool("ssh-keygen", "-q", "-s", self.path("ca"), "-I", "short", "-n",
                          self.members["username"], "-V", "-1m:+2s", short + ".pub")
        agent = self.agent()
        self.assertEqual(agent.ssh_add(short).returncode, 0)
        time.sleep(max(0.0, signed + 3 - time.time()))
        listed = agent.ssh_add("-l").stdout.splitlines()
        self.assertEqual(len(listed), 2, listed)
        self.assertTrue(listed[1].endswith("(ED25519-CERT)"), listed)
        done = self.client.ssh("private marker", short, short + "-cert.pub")
        self.assertEqual(done.returncode, 255)
        self.assertIn(b"Permission denied (publickey)", done.stderr)


if __name__ == "__main__":
    import unittest
    unittest.main()
