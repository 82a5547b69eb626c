/*
 * Bytes as lower-case hexadecimal text and back, for tests that pass arbitrary bytes through a
 * command line, a report or another program's input. Shared by the engine and helper tests.
 */
#pragma once

#include <string>

namespace test_support {

inline std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// Pairs of hexadecimal digits as bytes; a last single digit is ignored.
inline std::string unhex(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace test_support
