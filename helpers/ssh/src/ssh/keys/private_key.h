/*
 * A user's private key held as a libcrypto key: its family, its SSH public-key blob, and
 * signatures in SSH form (Ed25519, Ed448, NIST ECDSA, RSA with SHA-1/SHA-256/SHA-512, DSA). Built by
 * the key-file readers (key_file.cpp, openssh_key_file.cpp); used by auth/identity.cpp.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ssh/base/bytes.h"
#include "ssh/crypto/openssl.h"
#include "ssh/hostkey/public_key.h"

namespace ssh {

class PrivateKey {
public:
    // Takes a private key of a family SSH users hold; nullopt for any other key.
    static std::optional<PrivateKey> fromPkey(PkeyPtr pkey);

    KeyFamily family() const { return family_; }
    const std::string &type() const { return type_; } // "ssh-ed25519", "ssh-rsa", ...
    const Bytes &publicBlob() const { return blob_; }
    // A signature blob (signature name, then the signature) over data; nullopt when sig_name does
    // not suit this key or libcrypto fails.
    std::optional<Bytes> sign(std::string_view sig_name, ByteView data) const;
    // The libcrypto key, for writers that store its private values.
    const EVP_PKEY *pkey() const { return pkey_.get(); }

private:
    KeyFamily family_{};
    std::string type_;
    Bytes blob_;
    std::shared_ptr<EVP_PKEY> pkey_;
};

// The SSH public-key blob of a libcrypto key (public or private); empty for an unsupported key.
Bytes publicBlobOf(EVP_PKEY *pkey, KeyFamily *family = nullptr);

} // namespace ssh
