/*
 * Uuid: a 128-bit identifier of profiles, forwarding rules and staging names. Fresh ones are
 * random (version 4, from the kernel's getrandom); the text form is the canonical 36 characters
 * in upper case, and parsing accepts either case. json_coding.h codes it as that text.
 */
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default; // the nil identifier
    constexpr explicit Uuid(const Bytes &bytes) : bytes_(bytes) {}

    static Uuid random();
    // Exactly 8-4-4-4-12 hexadecimal digits of either case with hyphens; anything else is nullopt.
    static std::optional<Uuid> parse(std::string_view text);

    std::string text() const;
    const Bytes &bytes() const { return bytes_; }

    friend bool operator==(const Uuid &, const Uuid &) = default;
    friend auto operator<=>(const Uuid &, const Uuid &) = default;

private:
    Bytes bytes_{};
};

} // namespace kit

// Hashed sets of identities. Identities read from files need not be random, so all 16 bytes count.
template <>
struct std::hash<kit::Uuid> {
    std::size_t operator()(const kit::Uuid &id) const noexcept
    {
        std::uint64_t words[2];
        std::memcpy(words, id.bytes().data(), sizeof words);
        return std::hash<std::uint64_t>{}(words[0] ^ (words[1] * 0x9E3779B97F4A7C15ull));
    }
};
