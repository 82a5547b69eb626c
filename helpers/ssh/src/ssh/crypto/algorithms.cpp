/*
 * Rows of the cipher and MAC tables, and their lookup with an availability check against
 * libcrypto (single DES, Blowfish and RC4 need its legacy provider).
 */
#include "ssh/crypto/algorithms.h"

#include <array>

#include "ssh/crypto/openssl.h"

namespace ssh {
namespace {

using K = CipherKind;

// name, label, libcrypto name, kind, block, key, iv, discard, cbc
constexpr std::array<CipherAlg, 14> ciphers{{
    {"chacha20-poly1305@openssh.com", "ChaCha20-Poly1305", "ChaCha20", K::chachaPoly, 8, 64, 0, 0, false},
    {"aes256-gcm@openssh.com", "AES-256 GCM", "AES-256-GCM", K::gcm, 16, 32, 12, 0, false},
    {"aes128-gcm@openssh.com", "AES-128 GCM", "AES-128-GCM", K::gcm, 16, 16, 12, 0, false},
    {"aes256-ctr", "AES-256 SDCTR", "AES-256-CTR", K::classic, 16, 32, 16, 0, false},
    {"aes192-ctr", "AES-192 SDCTR", "AES-192-CTR", K::classic, 16, 24, 16, 0, false},
    {"aes128-ctr", "AES-128 SDCTR", "AES-128-CTR", K::classic, 16, 16, 16, 0, false},
    {"aes256-cbc", "AES-256 CBC", "AES-256-CBC", K::classic, 16, 32, 16, 0, true},
    {"aes192-cbc", "AES-192 CBC", "AES-192-CBC", K::classic, 16, 24, 16, 0, true},
    {"aes128-cbc", "AES-128 CBC", "AES-128-CBC", K::classic, 16, 16, 16, 0, true},
    {"3des-cbc", "triple-DES CBC", "DES-EDE3-CBC", K::classic, 8, 24, 8, 0, true},
    {"des-cbc", "single-DES CBC", "DES-CBC", K::classic, 8, 8, 8, 0, true},
    {"blowfish-cbc", "Blowfish-128 CBC", "BF-CBC", K::classic, 8, 16, 8, 0, true},
    {"arcfour256", "Arcfour-256", "RC4", K::classic, 8, 32, 0, 1536, false},
    {"arcfour128", "Arcfour-128", "RC4", K::classic, 8, 16, 0, 1536, false},
}};

// name, label, digest, key, out, etm, weak
constexpr std::array<MacAlg, 8> macs{{
    {"hmac-sha2-256-etm@openssh.com", "HMAC-SHA-256 (encrypt-then-MAC)", "SHA256", 32, 32, true, false},
    {"hmac-sha2-512-etm@openssh.com", "HMAC-SHA-512 (encrypt-then-MAC)", "SHA512", 64, 64, true, false},
    {"hmac-sha1-etm@openssh.com", "HMAC-SHA1 (encrypt-then-MAC)", "SHA1", 20, 20, true, false},
    {"hmac-sha2-256", "HMAC-SHA-256", "SHA256", 32, 32, false, false},
    {"hmac-sha2-512", "HMAC-SHA-512", "SHA512", 64, 64, false, false},
    {"hmac-sha1", "HMAC-SHA1", "SHA1", 20, 20, false, false},
    {"hmac-sha1-96", "HMAC-SHA1-96", "SHA1", 20, 12, false, true},
    {"hmac-md5", "HMAC-MD5", "MD5", 16, 16, false, true},
}};

} // namespace

std::span<const CipherAlg> cipherTable() { return ciphers; }
std::span<const MacAlg> macTable() { return macs; }

const CipherAlg *findCipher(std::string_view name)
{
    for (const auto &c : ciphers) {
        if (c.name != name)
            continue;
        return fetchCipher(c.evpName) ? &c : nullptr;
    }
    return nullptr;
}

const MacAlg *findMac(std::string_view name)
{
    for (const auto &m : macs)
        if (m.name == name)
            return fetchDigest(m.digestName) ? &m : nullptr;
    return nullptr;
}

} // namespace ssh
