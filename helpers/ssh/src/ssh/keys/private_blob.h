/*
 * The private blob of a key-file key, stored beside its public blob: RSA holds mpints d, p, q,
 * iqmp; NIST ECDSA the private scalar as an mpint; EdDSA a string with the raw private key.
 * Written from a PrivateKey and read back into one; used by qkf_key_file.cpp.
 */
#pragma once

#include <optional>
#include <string_view>

#include "ssh/base/bytes.h"
#include "ssh/keys/private_key.h"

namespace ssh {

// Whether keys of this type ("ssh-ed25519", "ssh-rsa", ...) have a private blob form.
bool hasPrivateBlobForm(std::string_view key_type);

// nullopt for a key type without a private blob form.
std::optional<SecretBytes> privateBlobOf(const PrivateKey &key);

// The key the two blobs describe; nullopt when either does not parse or the private half does
// not belong to the public one.
std::optional<PrivateKey> keyFromBlobs(ByteView public_blob, ByteView private_blob);

} // namespace ssh
