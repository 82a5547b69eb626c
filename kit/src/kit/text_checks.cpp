/*
 * The out-of-line rules of text_checks.h.
 */
#include "kit/text_checks.h"

#include "kit/unicode_text.h"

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

bool isAbsolutePathText(std::string_view path, std::size_t maximumBytes)
{
    return path.starts_with('/') && path.size() <= maximumBytes && !containsControl(path);
}

} // namespace kit::text
