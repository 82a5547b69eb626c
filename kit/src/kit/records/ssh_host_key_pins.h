/*
 * SSHHostKeyPins: the host-key fingerprints a profile expects, one "SHA256:" pin per line in
 * ConnectionOptions::hostKeyPinsText. Parsed for validation and turned into "-hostkey" pairs of
 * the connection helper's argument list (trelk_arguments.cpp) and of the copy and SFTP helpers.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit {

struct SSHHostKeyPins {
    static constexpr std::size_t maximumTextBytes = 4096;
    static constexpr std::size_t maximumPins = 8;

    // The pins in input order, blank lines dropped and each line trimmed of blanks; absent text
    // gives none. Throws ProfileError.
    static std::vector<std::string> parse(const std::optional<std::string> &text);
    // "-hostkey" and the pin, for each pin in order. Throws parse's ProfileError.
    static std::vector<std::string> arguments(const std::optional<std::string> &text);
};

} // namespace kit
