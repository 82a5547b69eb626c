/*
 * sha256Fingerprint (key_fingerprint.h) through libcrypto's one-shot SHA-256.
 */
#include "kit/trust/key_fingerprint.h"

#include "bytes/base64.h"

#include <algorithm>
#include <array>
#include <openssl/sha.h>

namespace kit {

std::string sha256Fingerprint(std::span<const std::uint8_t> blob)
{
    std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest;
    SHA256(blob.data(), blob.size(), digest.data());
    std::string text = common::base64Encode(digest);
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    return "SHA256:" + text;
}

} // namespace kit
