/*
 * libcrypto key pairs rebuilt from the numbers and strings private-key files store: RSA from
 * n, e, d, p, q, iqmp (the CRT exponents are derived), DSA, NIST ECDSA from a point and a
 * scalar, EdDSA from its raw private key; and the other way, one of a key's numbers written as
 * an mpint. Shared by the key-file readers and writers.
 */
#pragma once

#include <string_view>

#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"

namespace ssh {

struct RsaNumbers {
    ByteView n, e, d, p, q, iqmp;
};
struct DsaNumbers {
    ByteView p, q, g, y, x;
};

// Each returns null when libcrypto refuses the values.
PkeyPtr rsaKeyPair(const RsaNumbers &v);
PkeyPtr dsaKeyPair(const DsaNumbers &v);
// key_type is "ecdsa-sha2-nistp256" and so on; null for any other type.
PkeyPtr ecdsaKeyPair(std::string_view key_type, ByteView point, ByteView scalar);
// key_type "ssh-ed25519" (32-byte private key) or "ssh-ed448" (57 bytes).
PkeyPtr eddsaKeyPair(std::string_view key_type, ByteView private_key);

// Appends the key's number `param` (an OSSL_PKEY_PARAM_* name) as an mpint; false when the key
// has no such number.
bool writeKeyNumber(SecretWriter &w, const EVP_PKEY *pkey, const char *param);

} // namespace ssh
