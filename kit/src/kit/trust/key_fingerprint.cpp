/*
 * sha256Digest and sha256Fingerprint (key_fingerprint.h) through libcrypto's one-shot SHA-256.
 */
#include "kit/trust/key_fingerprint.h"

#include "bytes/base64.h"

#include <algorithm>
#include <array>
#include <openssl/sha.h>

namespace kit {

static_assert(std::tuple_size_v<Sha256Digest> == SHA256_DIGEST_LENGTH);

Sha256Digest sha256Digest(std::span<const std::uint8_t> bytes)
{
    Sha256Digest digest;
    SHA256(bytes.data(), bytes.size(), digest.data());
    return digest;
}

std::string sha256Fingerprint(std::span<const std::uint8_t> blob)
{
    std::string text = common::base64Encode(sha256Digest(blob));
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    return "SHA256:" + text;
}

} // namespace kit
