"""Keys for the fixtures, made by tools independent of our own SSH code: ssh-keygen for client
and host keys (Ed25519, ECDSA P-256, RSA 3072 unless a Part names another size; never Ed448,
which the stock host-key order would pick before the key a fixture names), python3-asyncssh for
passphrase-protected copies in OpenSSH form (the passphrase never on a command line), our
quorlet for unencrypted QKF copies, ssh-keygen's SHA-256 fingerprints, and the trust file's cache
text from tests/engine/fixtures/host_key_oracle.py.
"""

import importlib.util
import os
import subprocess
import warnings
from dataclasses import dataclass

from fixture_folder import FixtureFolder

ORACLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine", "fixtures",
                      "host_key_oracle.py")

# kind -> ssh-keygen's type and default size
KEY_TYPES = {
    "ed25519": ("ed25519", None),
    "ecdsa": ("ecdsa", 256),
    "rsa": ("rsa", 3072),
}

# The trust file's key type of each public key algorithm.
CACHE_TYPES = {"ssh-rsa": "rsa2", "ssh-ed25519": "ssh-ed25519",
               "ecdsa-sha2-nistp256": "ecdsa-sha2-nistp256"}


def run_tool(*arguments: str, given: bytes = b"") -> str:
    done = subprocess.run(arguments, input=given, capture_output=True, check=False, timeout=120)
    if done.returncode != 0:
        raise OSError(f"{os.path.basename(arguments[0])} failed: "
                      f"{done.stderr.decode(errors='replace').strip()}")
    return done.stdout.decode()


@dataclass(frozen=True)
class Key:
    """A private key file in a fixture folder and its public line."""

    path: str
    public_line: str

    @property
    def algorithm(self) -> str:
        return self.public_line.split()[0]

    def public_key(self):
        """The public half as a python3-cryptography key."""
        from cryptography.hazmat.primitives import serialization
        return serialization.load_ssh_public_key(self.public_line.encode())


def generate(folder: FixtureFolder, name: str, kind: str = "ed25519", bits=None) -> Key:
    """A new unencrypted key `name` (and `name`.pub) in `folder`, made by ssh-keygen."""
    keygen_type, default_bits = KEY_TYPES[kind]
    path = folder.path(name)
    arguments = ["ssh-keygen", "-q", "-t", keygen_type, "-N", "", "-C", "", "-f", path]
    if bits or default_bits:
        arguments[4:4] = ["-b", str(bits or default_bits)]
    run_tool(*arguments)
    folder.own(path)
    folder.own(path + ".pub", 0o644)
    with open(path + ".pub", encoding="ascii") as public:
        return Key(path, public.read().strip())


def protected_copy(folder: FixtureFolder, key: Key, name: str, passphrase: str) -> Key:
    """`key` in OpenSSH form under `passphrase` (bcrypt, aes256-ctr), made by python3-asyncssh."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # python3-cryptography's notes on Blowfish, CAST5 and SEED
        import asyncssh
    with open(key.path, "rb") as source:
        private = asyncssh.import_private_key(source.read())
    path = folder.write_private(name, private.export_private_key("openssh", passphrase))
    return Key(path, key.public_line)


def qkf_copy(folder: FixtureFolder, key: Key, name: str, quorlet: str) -> Key:
    """`key` as an unencrypted QKF file, written by our key generator."""
    path = folder.path(name)
    run_tool(quorlet, key.path, "--old-passphrase", "/dev/null", "--new-passphrase",
             "/dev/null", "-O", "private", "-o", path)
    folder.own(path)
    return Key(path, key.public_line)


def fingerprint(key: Key) -> str:
    """"SHA256:" and 43 characters, as `ssh-keygen -lf -E sha256` prints it."""
    printed = run_tool("ssh-keygen", "-lf", key.path + ".pub", "-E", "sha256").split()
    return printed[1]


def oracle():
    specification = importlib.util.spec_from_file_location("host_key_oracle", ORACLE)
    module = importlib.util.module_from_spec(specification)
    specification.loader.exec_module(module)
    return module


def cache_line(key: Key, port: int, host: str = "127.0.0.1") -> str:
    """The trust file's line for `key` at `host` and `port`, with its one line feed."""
    return (f"{CACHE_TYPES[key.algorithm]}@{port}:{host} "
            f"{oracle().cache_text(key.public_key())}\n")
