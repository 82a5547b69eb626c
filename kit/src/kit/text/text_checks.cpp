/*
 * The out-of-line rules of text_checks.h.
 */
#include "kit/text/text_checks.h"

#include "text/peer_text.h"

#include <charconv>

namespace kit::text {

std::optional<std::uint64_t> decimalValue(std::string_view digits)
{
    if (digits.empty() || !allBytes(digits, isAsciiDigit))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            bytes += text[at];
            continue;
        }
        if (text.size() - at < 3)
            return std::nullopt;
        const int high = hexDigitValue(text[at + 1]);
        const int low = hexDigitValue(text[at + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
        at += 2;
    }
    return bytes;
}

bool isAbsolutePathText(std::string_view path, std::size_t maximumBytes)
{
    return path.starts_with('/') && path.size() <= maximumBytes && !common::containsUnsafeDisplayScalar(path);
}

} // namespace kit::text
