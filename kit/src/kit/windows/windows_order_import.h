/*
 * The three SSH preference lists of a Windows session ("Cipher", "HostKey", "KEX"), read into the
 * complete identifier orders of ssh_algorithm_orders.h. A list saved by an older Windows build
 * lacks the newer groups; they are inserted where that build's own upgrade rules put them.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Each parse takes the value text and returns every identifier of its family exactly once, or
// throws ProfileError "<Setting> has an unsupported type or value.".
struct WindowsCipherOrderImport {
    static std::vector<std::string> parse(std::string_view value);
};

struct WindowsHostKeyOrderImport {
    static std::vector<std::string> parse(std::string_view value);
};

// Also upgrades the two stock lists that older builds wrote.
struct WindowsKexImport {
    static std::vector<std::string> parse(std::string_view value);
};

} // namespace kit
