/*
 * libcrypto key pairs rebuilt from the numbers and strings private-key files store: RSA from
 * n, e, d, p, q, iqmp (the CRT exponents are derived), DSA, NIST ECDSA from a point and a
 * scalar, EdDSA from its raw private key. Shared by openssh_key_file.cpp and qkf_key_file.cpp.
 */
#pragma once

#include <string_view>

#include "ssh/base/secret.h"
#include "ssh/crypto/openssl.h"

namespace ssh {

struct RsaNumbers {
  ByteView n, e, d, p, q, iqmp;
};
struct DsaNumbers {
  ByteView p, q, g, y, x;
};

// Each returns null when libcrypto refuses the values.
PkeyPtr rsa_key_pair(const RsaNumbers &v);
PkeyPtr dsa_key_pair(const DsaNumbers &v);
// key_type is "ecdsa-sha2-nistp256" and so on; null for any other type.
PkeyPtr ecdsa_key_pair(std::string_view key_type, ByteView point, ByteView scalar);
// key_type "ssh-ed25519" (32-byte private key) or "ssh-ed448" (57 bytes).
PkeyPtr eddsa_key_pair(std::string_view key_type, ByteView private_key);

}  // namespace ssh
