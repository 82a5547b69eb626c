/*
 * NamedClipboardBank: the application's named clipboards, texts kept in memory only under
 * user-chosen names, within fixed limits of names and bytes. Its name rule also checks the
 * clipboard names a profile stores (terminal_options.cpp).
 */
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class NamedClipboardBank {
public:
    static constexpr std::size_t maximumNameBytes = 128;
    static constexpr std::size_t maximumClipboards = 32;
    static constexpr std::size_t maximumClipboardBytes = 4'194'304;
    static constexpr std::size_t maximumTotalBytes = 16'777'216; // of all texts; names not counted

    // 1-128 UTF-8 bytes, no white space or line break at either end, no control character
    // anywhere; the empty name passes only when not `required`. Throws ProfileError.
    static void validateName(std::string_view name, bool required);

    // Stores `text` under `name`, replacing what was there; a refused write changes nothing.
    void write(std::string_view text, std::string_view name);
    // The text stored under `name`, or nothing when it holds none.
    std::optional<std::string> read(std::string_view name) const;

private:
    // Names and texts as UTF-8 bytes, so names compare byte for byte.
    std::map<std::string, std::string, std::less<>> contents_;
    std::size_t totalBytes_ = 0;
};

} // namespace kit
