/*
 * Rows of the key-exchange table (RFC 4253, 4419, 4432, 5656, 8268, 8731).
 */
#include "ssh/kex/kex_methods.h"

#include <array>

namespace ssh {
namespace {

using Fl = KexFlow;
using G = KexGroup;

constexpr std::array<KexMethod, 16> kexMethods{{
    {"curve25519-sha256", Fl::agreement, G::x25519, "SHA256", "SHA-256",
     "ECDH key exchange with curve Curve25519", 0},
    {"curve25519-sha256@libssh.org", Fl::agreement, G::x25519, "SHA256", "SHA-256",
     "ECDH key exchange with curve Curve25519", 0},
    {"ecdh-sha2-nistp256", Fl::agreement, G::p256, "SHA256", "SHA-256",
     "ECDH key exchange with curve NIST P-256", 0},
    {"ecdh-sha2-nistp384", Fl::agreement, G::p384, "SHA384", "SHA-384",
     "ECDH key exchange with curve NIST P-384", 0},
    {"ecdh-sha2-nistp521", Fl::agreement, G::p521, "SHA512", "SHA-512",
     "ECDH key exchange with curve NIST P-521", 0},
    {"diffie-hellman-group-exchange-sha256", Fl::groupExchange, G::none, "SHA256", "SHA-256",
     "Diffie-Hellman group exchange", 0},
    {"diffie-hellman-group-exchange-sha1", Fl::groupExchange, G::none, "SHA1", "SHA-1",
     "Diffie-Hellman group exchange", 0},
    {"diffie-hellman-group18-sha512", Fl::agreement, G::modp18, "SHA512", "SHA-512",
     "Diffie-Hellman key exchange with standard group 18 (8192-bit)", 0},
    {"diffie-hellman-group17-sha512", Fl::agreement, G::modp17, "SHA512", "SHA-512",
     "Diffie-Hellman key exchange with standard group 17 (6144-bit)", 0},
    {"diffie-hellman-group16-sha512", Fl::agreement, G::modp16, "SHA512", "SHA-512",
     "Diffie-Hellman key exchange with standard group 16 (4096-bit)", 0},
    {"diffie-hellman-group15-sha512", Fl::agreement, G::modp15, "SHA512", "SHA-512",
     "Diffie-Hellman key exchange with standard group 15 (3072-bit)", 0},
    {"diffie-hellman-group14-sha256", Fl::agreement, G::modp14, "SHA256", "SHA-256",
     "Diffie-Hellman key exchange with standard group 14 (2048-bit)", 0},
    {"diffie-hellman-group14-sha1", Fl::agreement, G::modp14, "SHA1", "SHA-1",
     "Diffie-Hellman key exchange with standard group 14 (2048-bit)", 0},
    {"rsa2048-sha256", Fl::rsa, G::none, "SHA256", "SHA-256", "RSA key exchange", 2048},
    {"rsa1024-sha1", Fl::rsa, G::none, "SHA1", "SHA-1", "RSA key exchange", 1024},
    {"diffie-hellman-group1-sha1", Fl::agreement, G::modp1, "SHA1", "SHA-1",
     "Diffie-Hellman key exchange with standard group 1 (1024-bit)", 0},
}};

} // namespace

std::span<const KexMethod> kexTable() { return kexMethods; }

const KexMethod *findKex(std::string_view name)
{
    for (const auto &k : kexTable())
        if (k.name == name)
            return &k;
    return nullptr;
}

} // namespace ssh
