"""Variants of the sshd fixture (sshd_fixture.py) for the host-key, algorithm, options and proxy
scenarios. Each lets the account in with the folder's key "user" ("privateKeyPath") and runs
every session through the forced-command wrapper: a command through /bin/sh -c without a
terminal unless the client asks for one, no command as an interactive shell whose first output
is the fixture prompt, and the SFTP server under local paths. They differ only in their host
keys, a few options and their description; no trust is seeded for any of them.
- "hostkeys-rsa" {port, privateKeyPath, fingerprint, cachedKey}: RSA 3072 and Ed25519 host keys;
  the fingerprint and the trust-file line (with its line feed) are the RSA key's.
- "shell-prompt": Ed25519 and RSA host keys, compression, and the description the row parameter
  names (SHELL_PROMPT_CASES); every fingerprint is the Ed25519 key's.
- "kex" {port, privateKeyPath, fingerprint}: an Ed25519 host key, the stock ciphers, and the
  stock key exchanges with diffie-hellman-group14-sha1 added.
- "options-live" {port, privateKeyPath, fingerprint, host}: an Ed25519 host key; the shell runs
  with a terminal or without one, as the client asks.
- "proxy-destination" {port, privateKeyPath, fingerprint, root}: the command-mode destination
  behind the proxies and the jump host; a download reads the folder's "user.pub".
host_key_cache_fixture.py and forwarding_fixture.py build two more kinds on SshdVariant.
"""

import ssh_keys
from asyncssh_fixture import CONNECTION_FIXTURE
from sshd_fixture import UserKeyLogin

HOSTKEY_FIXTURE = "APP_HOSTKEY_FIXTURE_INFO"
ALGORITHM_FIXTURE = "APP_ALGORITHM_FIXTURE_INFO"
LOOPBACK = "127.0.0.1"

# The helper's Default Settings for the two warning cases. "algorithm": every cipher ranks below
# the warning marker, so the first one the server shares is warned about. "cached-key": the
# cached RSA key ranks below it while the server also offers the stronger Ed25519 key.
ALGORITHM_PREFERENCES = {
    "algorithm": "Present=1\nCipher=WARN,aes,chacha20,aesgcm,3des,des,blowfish,arcfour\n",
    "cached-key": "Present=1\nHostKey=ed25519,ed448,ecdsa,WARN,rsa,dsa\nPreferKnownHostKeys=1\n",
}

# row parameter -> the variable that names its description
SHELL_PROMPT_CASES = {
    "host-keys": HOSTKEY_FIXTURE,
    "algorithm": ALGORITHM_FIXTURE,
    "cached-key": ALGORITHM_FIXTURE,
    "transport-preferences": CONNECTION_FIXTURE,
}


class SshdVariant(UserKeyLogin):
    def options(self) -> dict:
        return {"ForceCommand": self.forced_command()}


class RsaHostKeys(SshdVariant):
    host_keys = ("rsa", "ed25519")

    def members(self) -> dict:
        return {**super().members(),
                "cachedKey": ssh_keys.cache_line(self.served_keys[0], self.server.port)}


class ShellPrompt(SshdVariant):
    host_keys = ("ed25519", "rsa")

    def prepare(self) -> None:
        if self.parameter not in SHELL_PROMPT_CASES:
            raise ValueError("the shell-prompt kind takes one of " + ", ".join(SHELL_PROMPT_CASES))
        self.variable = SHELL_PROMPT_CASES[self.parameter]
        super().prepare()

    def options(self) -> dict:
        return {**super().options(), "Compression": "yes"}

    def members(self) -> dict:
        members = super().members()
        if self.variable != ALGORITHM_FIXTURE:
            return members
        members.update(warning=self.parameter, preferences=ALGORITHM_PREFERENCES[self.parameter])
        if self.parameter == "cached-key":
            members["cachedKey"] = ssh_keys.cache_line(self.served_keys[1], self.server.port)
        return members


class KeyExchanges(SshdVariant):
    def options(self) -> dict:
        # OpenSSH 9.2 still has the SHA-1 group 14 exchange, off by default; "+" keeps the rest.
        return {**super().options(), "KexAlgorithms": "+diffie-hellman-group14-sha1"}


class LiveOptions(SshdVariant):
    def members(self) -> dict:
        return {**super().members(), "host": LOOPBACK}


class ProxyDestination(SshdVariant):
    def members(self) -> dict:
        return {**super().members(), "root": self.folder.root}


KINDS = {
    "hostkeys-rsa": RsaHostKeys,
    "shell-prompt": ShellPrompt,
    "kex": KeyExchanges,
    "options-live": LiveOptions,
    "proxy-destination": ProxyDestination,
}
