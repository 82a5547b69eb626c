/*
 * Bytes, the plain buffer for public values (blobs, name lists, ciphertext), and ByteView, a
 * read-only view of any bytes; asBytes and asText view text as bytes and back without copying.
 * Secrets go in SecretBytes (secret_bytes.h) instead.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace common {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView asBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

inline std::string_view asText(ByteView bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

} // namespace common
