/*
 * Strict Base64 coding (base64.h), written once over any output buffer: std::string, Bytes or
 * SecretBytes, each reserved up front so a secret is never left behind by growth.
 */
#include "bytes/base64.h"

#include <algorithm>
#include <array>

namespace common {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> decodingTable = [] {
    std::array<int, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}();

template <class Buffer>
Buffer encode(ByteView bytes)
{
    Buffer out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (n > 1)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k)
            out.push_back(static_cast<typename Buffer::value_type>(
                k <= n ? alphabet[(group >> (18 - 6 * k)) & 0x3f] : '='));
    }
    return out;
}

template <class Buffer>
std::optional<Buffer> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    Buffer out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    std::size_t bits = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        int v = decodingTable[static_cast<unsigned char>(text[i])];
        if (v < 0)
            return std::nullopt; // includes a "=" before the padding
        group = (group << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(group >> bits));
            group &= (1u << bits) - 1;
        }
    }
    return out;
}

} // namespace

std::string base64Encode(ByteView data) { return encode<std::string>(data); }

std::string base64EncodeUnpadded(ByteView data)
{
    std::string out = base64Encode(data);
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    return out;
}

SecretBytes base64EncodeSecret(ByteView data) { return encode<SecretBytes>(data); }

std::optional<Bytes> base64Decode(std::string_view text) { return decode<Bytes>(text); }

std::optional<SecretBytes> base64DecodeSecret(std::string_view text) { return decode<SecretBytes>(text); }

} // namespace common
