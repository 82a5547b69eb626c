/*
 * Small text rules that several records check: ASCII character classes, decimal digit runs with
 * their value, and the absolute file path rule of certificate and key paths. The Unicode side
 * (control characters, trims) is unicode_text.h, which the path rule uses.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kit::text {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isAsciiAlphanumeric(char c) { return isAsciiDigit(c) || isAsciiLetter(c); }

// True when every byte of `s` passes `allowed` (also for the empty text).
template <typename Predicate>
bool allBytes(std::string_view s, Predicate allowed)
{
    return std::all_of(s.begin(), s.end(), [&](char c) { return allowed(c); });
}

// The value of a non-empty run of ASCII digits, leading zeros allowed; nothing for any other text
// or a value above UINT64_MAX.
std::optional<std::uint64_t> decimalValue(std::string_view digits);

// Begins with "/", at most `maximumBytes` UTF-8 bytes, and no control character (Cc, Cf).
bool isAbsolutePathText(std::string_view path, std::size_t maximumBytes = 4096);

} // namespace kit::text
