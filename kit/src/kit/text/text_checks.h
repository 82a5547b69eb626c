/*
 * Small text rules that several records check: ASCII character classes, decimal digit runs with
 * their value, strict percent decoding, the absolute file path rule of certificate and key paths,
 * and the rule that tells a path of this computer from a relative, drive or network one. The
 * Unicode side (control characters, trims) is unicode_text.h, which the path rule uses.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit::text {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool isAsciiAlphanumeric(char c) { return isAsciiDigit(c) || isAsciiLetter(c); }

// 0-15 for a hexadecimal digit of either case, -1 for any other byte.
constexpr int hexDigitValue(char c)
{
    if (isAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// True when every byte of `s` passes `allowed` (also for the empty text).
template <typename Predicate>
bool allBytes(std::string_view s, Predicate allowed)
{
    return std::all_of(s.begin(), s.end(), [&](char c) { return allowed(c); });
}

// The value of a non-empty run of ASCII digits, leading zeros allowed; nothing for any other text
// or a value above UINT64_MAX.
std::optional<std::uint64_t> decimalValue(std::string_view digits);

// Every "%" followed by two hexadecimal digits replaced by the byte they spell; nothing when a
// "%" has fewer than two bytes after it or they are not both hexadecimal digits.
std::optional<std::string> percentDecoded(std::string_view text);

// Begins with "/" and not with "//": a path of this computer rather than a relative, drive or
// network path.
constexpr bool isLocalAbsolutePath(std::string_view path)
{
    return path.starts_with('/') && !path.starts_with("//");
}

// Begins with "/", at most `maximumBytes` UTF-8 bytes, and no control character (Cc, Cf).
bool isAbsolutePathText(std::string_view path, std::size_t maximumBytes = 4096);

} // namespace kit::text
