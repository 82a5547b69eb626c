/*
 * TerminalFont: the font name and size in points a session asks for (absent in the terminal
 * options means the application's default). Decoding does not validate; validate() does.
 */
#pragma once

#include "kit/base/json_coding.h"

#include <string>

namespace kit {

struct TerminalFont {
    std::string name; // empty is valid
    double size = 0;

    // Size finite and 6-72, then a name of at most 200 UTF-8 bytes without control characters.
    void validate() const;

    static TerminalFont fromJson(const Json &j, const std::string &path = {});
    Json toJson() const;

    friend bool operator==(const TerminalFont &, const TerminalFont &) = default;
};

} // namespace kit
