/*
 * Key generation (see key_generation.h) through EVP_PKEY_Q_keygen; RSA keeps libcrypto's default
 * public exponent, 65537.
 */
#include "ssh/keys/key_generation.h"

#include <openssl/evp.h>

namespace ssh {
namespace {

const char *curveFor(int bits)
{
    switch (bits) {
    case 256: return "P-256";
    case 384: return "P-384";
    case 521: return "P-521";
    default: return nullptr;
    }
}

} // namespace

bool keyBitsAllowed(KeyKind kind, int bits)
{
    switch (kind) {
    case KeyKind::ed25519: return true;
    case KeyKind::rsa: return bits >= minRsaBits && bits <= maxRsaBits && bits % rsaBitsStep == 0;
    case KeyKind::ecdsa: return curveFor(bits) != nullptr;
    }
    return false;
}

std::optional<PrivateKey> generateKey(KeyKind kind, int bits)
{
    if (!keyBitsAllowed(kind, bits))
        return std::nullopt;
    EVP_PKEY *pkey = nullptr;
    switch (kind) {
    case KeyKind::ed25519: pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); break;
    case KeyKind::rsa: pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)); break;
    case KeyKind::ecdsa: pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curveFor(bits)); break;
    }
    return PrivateKey::fromPkey(PkeyPtr(pkey));
}

} // namespace ssh
