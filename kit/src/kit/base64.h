/*
 * Standard Base64 (RFC 4648 alphabet with "=" padding) for the model's key texts: host-key
 * fingerprints and certificate and key blobs. Decoding is strict about the alphabet and padding;
 * it ignores stray low bits in the last character, so callers that need the canonical form
 * compare a re-encoding.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Padded, no line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Length a multiple of four, "=" only as one or two final characters, no white space;
// anything else is nothing.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

} // namespace kit
