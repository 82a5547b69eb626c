"""The "certificates" fixture kind {root, port, username, fingerprint}: sshd (sshd_fixture.py)
that lets the account in only with an unexpired user certificate of the folder's authority "ca",
and, through the forced-command wrapper, prints "CERTIFICATE_AUTH_OK" for the command
"private marker". Its folder under the certificates prefix holds the keys "user" (with "user.qkf"
written by our quorlet, and "user.pub"), "rsa", "p256", "p384" and "p521" (each with its ".qkf"
and "-certificate.pub"), the certificates the table below names, the authority "ca" (no
passphrase, so that a scenario signs with it too) and the folder "remote" for uploads. There is
no "user-cert.pub" (a scenario makes it) and no "missing.pub"; the second authority and the
other key are removed once their one certificate each is signed.
"""

import os

import fixture_constants
import ssh_keys
from sshd_fixture import SshdFixture, login_name

MARKER_MODE = "certificates"  # the wrapper's argument for "private marker"
VALID = "-5m:+2h"

# name -> (ssh-keygen kind, bits, QKF copy): the keys made for a run
KEYS = {
    "user": ("ed25519", None, True),
    "ca": ("ed25519", None, False),
    "untrusted-ca": ("ed25519", None, False),
    "other": ("ed25519", None, False),
    "rsa": ("rsa", None, True),
    "p256": ("ecdsa", 256, True),
    "p384": ("ecdsa", 384, True),
    "p521": ("ecdsa", 521, True),
}
SIGNING_ONLY = ("other", "untrusted-ca")  # removed once their certificates are signed

# file -> (key, authority, validity, host certificate)
CERTIFICATES = {
    "good cert κ ;$.pub": ("user", "ca", VALID, False),
    "expired.pub": ("user", "ca", "-2h:-1h", False),
    "future.pub": ("user", "ca", "+1h:+2h", False),
    "mismatch.pub": ("other", "ca", VALID, False),
    "host-certificate.pub": ("user", "ca", VALID, True),
    "untrusted.pub": ("user", "untrusted-ca", VALID, False),
    **{f"{name}-certificate.pub": (name, "ca", VALID, False)
       for name in ("rsa", "p256", "p384", "p521")},
}


def quorlet(build_dir: str) -> str:
    return os.path.join(build_dir, "libexec", "kestrune", "quorlet")


def certify(folder, authority: ssh_keys.Key, key: ssh_keys.Key, name: str, principal: str,
            validity: str, host: bool = False) -> str:
    """The certificate `name` in `folder` of `key` by `authority`, made by ssh-keygen (which
    writes it beside the key first)."""
    arguments = ["ssh-keygen", "-q", "-s", authority.path, "-I", os.path.splitext(name)[0],
                 "-n", principal, "-V", validity]
    ssh_keys.run_tool(*arguments, *(["-h"] if host else []), key.path + ".pub")
    path = folder.path(name)
    os.replace(key.path + "-cert.pub", path)
    return folder.own(path, 0o644)


class Certificates(SshdFixture):
    prefix = fixture_constants.CERTIFICATES_FIXTURE_PREFIX

    def prepare(self) -> None:
        user = login_name(self.run.account)
        keys = {name: ssh_keys.generate(self.folder, name, kind, bits)
                for name, (kind, bits, _) in KEYS.items()}
        for name, (_, _, qkf) in KEYS.items():
            if qkf:
                ssh_keys.qkf_copy(self.folder, keys[name], name + ".qkf",
                                  quorlet(self.run.build_dir))
        for name, (key, authority, validity, host) in CERTIFICATES.items():
            certify(self.folder, keys[authority], keys[key], name,
                    "127.0.0.1" if host else user, validity, host)
        for name in SIGNING_ONLY:
            os.remove(keys[name].path)
            os.remove(keys[name].path + ".pub")
        remote = self.folder.path("remote")
        os.mkdir(remote)
        self.folder.own(remote, 0o700)

    def options(self) -> dict:
        return {"TrustedUserCAKeys": self.folder.path("ca.pub"), "AuthorizedKeysFile": "none",
                "ForceCommand": self.forced_command(MARKER_MODE)}

    def members(self) -> dict:
        return {"username": login_name(self.run.account), "root": self.folder.root}


KINDS = {"certificates": Certificates}
