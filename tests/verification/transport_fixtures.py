"""The transport kinds of our asyncssh server: what OpenSSH on this system no longer offers. The
account "test" logs in with the fixture's key ("privateKeyPath"), and sessions run commands and a
PTY shell.
- "single-des" {port, privateKeyPath, fingerprint}: des-cbc beside the AES counter modes and
  ChaCha20-Poly1305;
- "orders-cipher": every cipher family a cipher order names, single DES, Blowfish and Arcfour too;
- "orders-kex": the Diffie-Hellman group 14 and 15, Curve25519 and NIST P-256 exchanges;
- "orders-hostkey": an RSA host key, whose fingerprint the description names and whose trust-file
  line is "cachedKey", beside an Ed25519 one.
Every kind offers zlib compression and takes part in repeat key exchanges either side starts.
"""

import ssh_keys
from asyncssh_fixture import ClientKeyLogin

SINGLE_DES_CIPHERS = ["des-cbc", "aes256-ctr", "aes192-ctr", "aes128-ctr",
                      "chacha20-poly1305@openssh.com"]
EVERY_CIPHER = ["chacha20-poly1305@openssh.com", "aes256-gcm@openssh.com",
                "aes128-gcm@openssh.com", "aes256-ctr", "aes192-ctr", "aes128-ctr", "3des-cbc",
                "blowfish-cbc", "arcfour", "des-cbc"]
EVERY_KEX = ["diffie-hellman-group14-sha256", "diffie-hellman-group14-sha1",
             "diffie-hellman-group15-sha512", "curve25519-sha256", "ecdh-sha2-nistp256"]


class TransportFixture(ClientKeyLogin):
    ciphers = None  # asyncssh's own
    kex = None

    def settings(self) -> dict:
        return {**super().settings(), "sessions": True, "ciphers": self.ciphers,
                "kex": self.kex}


class SingleDes(TransportFixture):
    ciphers = SINGLE_DES_CIPHERS


class CipherOrders(TransportFixture):
    ciphers = EVERY_CIPHER


class KexOrders(TransportFixture):
    kex = EVERY_KEX


class HostKeyOrders(TransportFixture):
    host_keys = ("rsa", "ed25519")

    def members(self) -> dict:
        return {**super().members(),
                "cachedKey": ssh_keys.cache_line(self.served_keys[0], self.server.port)}


KINDS = {
    "single-des": SingleDes,
    "orders-cipher": CipherOrders,
    "orders-kex": KexOrders,
    "orders-hostkey": HostKeyOrders,
}
