/*
 * Bytes, the plain buffer for public values (blobs, name lists, ciphertext), and ByteView, a
 * read-only view of any bytes; as_bytes and as_text view text as bytes and back without copying.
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

inline ByteView as_bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

inline std::string_view as_text(ByteView bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

} // namespace common
