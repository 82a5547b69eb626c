/*
 * NamedClipboardBank: the application's named clipboards. This file holds the name rule that the
 * terminal options apply to the clipboard names a profile stores (terminal_options.cpp).
 */
#pragma once

#include <cstddef>
#include <string_view>

namespace kit {

class NamedClipboardBank {
public:
    static constexpr std::size_t maximumNameBytes = 128;

    // 1-128 UTF-8 bytes, no white space or line break at either end, no control character
    // anywhere; the empty name passes only when not `required`. Throws ProfileError.
    static void validateName(std::string_view name, bool required);
};

} // namespace kit
