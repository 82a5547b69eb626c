/*
 * KeyAgreement: the strategy one key exchange plugs into the driver (kex_driver.cpp): make an
 * ephemeral keypair, write its public value as it goes on the wire, then read and check the
 * server's value and compute the shared secret. Finite-field DH (dh_agreement.cpp) writes
 * mpints; the curve exchanges (ecdh_agreement.cpp) write strings.
 */
#pragma once

#include <memory>

#include "ssh/base/bytes.h"
#include "ssh/base/error.h"
#include "ssh/crypto/openssl.h"

namespace ssh {

class KeyAgreement {
public:
    virtual ~KeyAgreement() = default;
    virtual bool generate() = 0;
    virtual void putPublic(Writer &w) const = 0;
    // Reads the server's value from r, refusing degenerate ones; peer_wire receives its encoding
    // and shared the secret's big-endian magnitude.
    virtual Error finish(Reader &r, Bytes &peer_wire, SecretBytes &shared) = 0;
};

// Finite-field DH over (p, g) with a private exponent of exponent_bits.
std::unique_ptr<KeyAgreement> makeDhAgreement(BignumPtr p, BignumPtr g, int exponent_bits);
// "P-256", "P-384", "P-521" or "X25519".
std::unique_ptr<KeyAgreement> makeCurveAgreement(const char *group);

} // namespace ssh
