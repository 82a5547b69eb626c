/*
 * SSHRekeyLimits: the two repeat-key-exchange limits of an SSH session, kept as the text the user
 * typed (connection_options.h) and read here into numbers. An absent text leaves the helper's
 * default; 0 disables that kind of rekey. Used by the connection options and transport overrides.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

struct SSHRekeyLimits {
    static constexpr std::int64_t maximumMinutes = 35791;
    static constexpr std::uint64_t maximumDataBytes = std::uint64_t(1) << 40; // 1 TiB

    // 1-5 ASCII digits up to maximumMinutes ("0060" is 60). Throws ProfileError.
    static std::optional<std::int64_t> minutes(const std::optional<std::string> &text);
    // Decimal digits with an optional K, M or G (either case, powers of 1024), 1-14 bytes in all,
    // at most maximumDataBytes. Throws ProfileError.
    static std::optional<std::uint64_t> dataBytes(const std::optional<std::string> &text);
};

} // namespace kit
