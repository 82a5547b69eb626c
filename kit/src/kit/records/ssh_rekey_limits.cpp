/*
 * Reading the rekey limits (ssh_rekey_limits.h).
 */
#include "kit/records/ssh_rekey_limits.h"

#include "kit/base/profile_error.h"
#include "kit/text/text_checks.h"

#include <string_view>

namespace kit {

namespace {

std::uint64_t suffixMultiplier(char c)
{
    switch (c) {
    case 'k':
    case 'K': return std::uint64_t(1) << 10;
    case 'm':
    case 'M': return std::uint64_t(1) << 20;
    case 'g':
    case 'G': return std::uint64_t(1) << 30;
    default: return 1;
    }
}

} // namespace

std::optional<std::int64_t> SSHRekeyLimits::minutes(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    auto value = text->size() <= 5 ? text::decimalValue(*text) : std::nullopt;
    if (!value || *value > static_cast<std::uint64_t>(maximumMinutes))
        throw ProfileError("Use 0\u2013" + std::to_string(maximumMinutes) +
                           " minutes before rekey, or leave blank for backend defaults.");
    return static_cast<std::int64_t>(*value);
}

std::optional<std::uint64_t> SSHRekeyLimits::dataBytes(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    std::string_view digits = *text;
    std::uint64_t multiplier = digits.empty() ? 1 : suffixMultiplier(digits.back());
    if (multiplier != 1)
        digits.remove_suffix(1);
    auto value = text->size() <= 14 ? text::decimalValue(digits) : std::nullopt;
    // Compare before multiplying: the product of a 13-digit value and G passes 2^64.
    if (!value || *value > maximumDataBytes / multiplier)
        throw ProfileError("Use bytes or a K, M or G suffix up to 1 TiB before rekey, or leave "
                           "blank for backend defaults. Use 0 to disable the data limit.");
    return *value * multiplier;
}

} // namespace kit
