/*
 * Strict standard Base64 (RFC 4648 alphabet with "=" padding) for key texts, fingerprints and
 * proxy credentials. Decoding takes a length that is a multiple of four, "=" only as one or two
 * final characters, the alphabet and nothing else (no white space); it ignores stray low bits in
 * the last character, so callers that need the canonical form compare a re-encoding. Each form
 * also comes in wiped memory for secret data (private-key files).
 */
#pragma once

#include "bytes/bytes.h"
#include "bytes/secret_bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace common {

// Padded, no line breaks.
std::string base64Encode(ByteView data);
// Without the "=" padding, as fingerprints show a digest.
std::string base64EncodeUnpadded(ByteView data);
SecretBytes base64EncodeSecret(ByteView data);

// Nothing when the text breaks a rule above.
std::optional<Bytes> base64Decode(std::string_view text);
std::optional<SecretBytes> base64DecodeSecret(std::string_view text);

} // namespace common
