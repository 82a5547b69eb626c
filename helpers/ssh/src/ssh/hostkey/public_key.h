/*
 * Host public keys and signatures: the host-key algorithm table (signature name, key type,
 * digest, certificate forms), parsing of a public-key blob into a libcrypto key with its size
 * checked, signature verification, and SHA-256 fingerprints. Used by the key-exchange driver
 * (kex/kex_driver.cpp) and the host-certificate check (host_certificate.cpp).
 */
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"

namespace ssh {

enum class KeyFamily : uint8_t { ed25519, ed448, ecdsaP256, ecdsaP384, ecdsaP521, rsa, dsa };

struct HostKeyAlg {
    std::string_view name; // as negotiated in KEXINIT
    std::string_view keyType; // first string of the blob the server sends (a certificate type for certs)
    std::string_view sigName; // first string of the signature blob
    const char *digest; // null for EdDSA
    KeyFamily family;
    bool certificate;
};

std::span<const HostKeyAlg> hostKeyTable();
const HostKeyAlg *findHostKeyAlg(std::string_view name);

class PublicKey {
public:
    // Parses a plain public-key blob (not a certificate); nullopt when malformed or out of range.
    static std::optional<PublicKey> parse(ByteView blob);

    // Verifies a signature blob (name + signature) over data, for the given algorithm.
    bool verify(const HostKeyAlg &alg, ByteView signature, ByteView data) const;
    // Verifies a signature whose algorithm is chosen from its own name among this key's
    // acceptable ones (for certificate authorities); SHA-1 RSA signatures are not acceptable.
    bool verifyAny(ByteView signature, ByteView data) const;

    KeyFamily family() const { return family_; }
    const std::string &type() const { return type_; }
    const Bytes &blob() const { return blob_; }
    int bits() const { return bits_; }
    EVP_PKEY *pkey() const { return pkey_.get(); }

private:
    KeyFamily family_{};
    std::string type_;
    Bytes blob_;
    int bits_ = 0;
    std::shared_ptr<EVP_PKEY> pkey_;
};

// "SHA256:" and the unpadded base64 of the blob's SHA-256 digest.
std::string sha256Fingerprint(ByteView blob);

} // namespace ssh
