"""The "hostkeys-cache" fixture kind {port, privateKeyPath, fingerprint, caches, fingerprints,
conflict}: the sshd variant (sshd_variants.py) with Ed25519, ECDSA P-256 and RSA host keys, and
the cached host keys of a Windows export that a scenario imports. "caches" holds five trust-file
lines without their line feeds: the server's Ed25519 and ECDSA keys (new to the trust file), a
key of another host that the scenario seeds as already trusted (index 2), the server's RSA key,
and a key of a third host (new). "conflict" is a line for the server's RSA identity with another
RSA key, which the scenario seeds so that the export's RSA line collides with it. "fingerprints"
are the five keys' SHA-256 fingerprints, "fingerprint" the Ed25519 key's. The lines come from
the trust-file oracle and the fingerprints from ssh-keygen, never from our own code, and the
export writes them unescaped, so no value may hold a quote, a backslash, CR, LF or NUL.
"""

import ssh_keys
from sshd_variants import SshdVariant

# (name, ssh_keys kind, host, port) of the keys that the server does not present
TRUSTED_ELSEWHERE = ("trusted_elsewhere", "ed25519", "192.0.2.10", 22)
NEW_ELSEWHERE = ("new_elsewhere", "ed25519", "192.0.2.20", 2222)
CONFLICT_BITS = 2048  # never served, so the smaller key is made faster
UNWRITABLE = ('"', "\\", "\r", "\n", "\0")


def export_safe(values) -> list:
    """`values`; raises ValueError when one of them cannot stand unescaped in a registry
    export."""
    values = list(values)
    for value in values:
        if any(character in value for character in UNWRITABLE):
            raise ValueError(f"a cached host key cannot be exported as it stands: {value!r}")
    return values


class HostKeyCache(SshdVariant):
    host_keys = ("ed25519", "ecdsa", "rsa")

    def prepare(self) -> None:
        super().prepare()
        self.elsewhere = {entry: ssh_keys.generate(self.folder, entry[0], entry[1])
                          for entry in (TRUSTED_ELSEWHERE, NEW_ELSEWHERE)}
        self.other_rsa = ssh_keys.generate(self.folder, "conflict_rsa", "rsa", CONFLICT_BITS)

    def start(self) -> None:
        super().start()
        port = self.server.port
        ed25519, ecdsa, rsa = self.served_keys
        placed = [(ed25519, "127.0.0.1", port), (ecdsa, "127.0.0.1", port),
                  (self.elsewhere[TRUSTED_ELSEWHERE], *TRUSTED_ELSEWHERE[2:]),
                  (rsa, "127.0.0.1", port), (self.elsewhere[NEW_ELSEWHERE], *NEW_ELSEWHERE[2:])]
        self.cache = {
            "caches": export_safe(ssh_keys.cache_line(key, at, host).rstrip("\n")
                                  for key, host, at in placed),
            "fingerprints": export_safe(ssh_keys.fingerprint(key) for key, _, _ in placed),
            "conflict": export_safe([ssh_keys.cache_line(self.other_rsa, port).rstrip("\n")])[0],
        }

    def members(self) -> dict:
        return {**super().members(), **self.cache}


KINDS = {"hostkeys-cache": HostKeyCache}
