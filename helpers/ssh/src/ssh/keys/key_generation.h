/*
 * New user keys from libcrypto's generator: Ed25519, RSA (2048 to 8192 bits in steps of 256,
 * public exponent 65537) and ECDSA on NIST P-256, P-384 and P-521. Used by the key generator
 * program, which writes them with the key-file writers.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "ssh/keys/private_key.h"

namespace ssh {

enum class KeyKind : uint8_t { ed25519, rsa, ecdsa };

inline constexpr int minRsaBits = 2048, maxRsaBits = 8192, rsaBitsStep = 256;

// Whether bits suits the kind: the RSA range and step, or 256, 384 or 521 for ECDSA; Ed25519
// takes any value (it has one size).
bool keyBitsAllowed(KeyKind kind, int bits);

// nullopt when the size is not allowed or libcrypto fails.
std::optional<PrivateKey> generateKey(KeyKind kind, int bits);

} // namespace ssh
