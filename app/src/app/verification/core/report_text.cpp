/*
 * Report values as text (report_text.h).
 */
#include "app/verification/core/report_text.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace app::verification {

namespace {

std::string hexEscape(unsigned value)
{
    std::array<char, 16> digits{};
    std::snprintf(digits.data(), digits.size(), "%X", value);
    return std::string("\\u{") + digits.data() + "}";
}

// The escape of one ASCII byte, or empty when it stands as it is.
std::string asciiEscape(char byte)
{
    switch (byte) {
    case '\\': return "\\\\";
    case '"': return "\\\"";
    case '\'': return "\\'";
    case '\0': return "\\0";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: break;
    }
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 || value == 0x7f)
        return hexEscape(value);
    return {};
}

template <typename Item, typename Write>
std::string bracketed(std::span<const Item> items, Write write)
{
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            text += ", ";
        text += write(items[i]);
    }
    return text + "]";
}

} // namespace

std::string decimalText(double value)
{
    std::array<char, 64> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    std::string text(digits.data(), error == std::errc() ? end : digits.data());
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::string quotedText(std::string_view utf8)
{
    std::string text = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // The C1 controls U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (byte == 0xc2 && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                text += hexEscape(next);
                ++i;
                continue;
            }
        }
        const std::string escape = byte < 0x80 ? asciiEscape(utf8[i]) : std::string();
        text += escape.empty() ? std::string(1, utf8[i]) : escape;
    }
    return text + "\"";
}

std::string quotedList(std::span<const std::string> texts)
{
    return bracketed(texts, [](const std::string &text) { return quotedText(text); });
}

std::string truthText(bool value) { return value ? "true" : "false"; }

std::string numberList(std::span<const int> numbers)
{
    return bracketed(numbers, [](int number) { return std::to_string(number); });
}

std::string rectText(const QRectF &rect)
{
    return "(" + decimalText(rect.x()) + ", " + decimalText(rect.y()) + ", " + decimalText(rect.width()) +
           ", " + decimalText(rect.height()) + ")";
}

} // namespace app::verification
