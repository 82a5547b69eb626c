/*
 * Validation of TransportOverrides (transport_overrides.h), with the order, rekey and proxy
 * rules of their own files.
 */
#include "kit/records/transport_overrides.h"

#include "kit/base/profile_error.h"
#include "kit/records/ssh_algorithm_orders.h"
#include "kit/records/ssh_rekey_limits.h"
#include "kit/text/text_checks.h"
#include "kit/text/unicode_text.h"

namespace kit {

namespace {

bool isLineMode(const std::optional<std::int64_t> &mode) { return !mode || (*mode >= 0 && *mode <= 2); }

// No scalar below U+0020 or from U+007F to U+009F.
bool isRloginUsername(std::string_view name)
{
    if (name.size() > 128)
        return false;
    for (char32_t c : text::scalars(name))
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return false;
    return true;
}

bool isRloginSpeed(std::string_view speed)
{
    auto value = speed.size() <= 7 ? text::decimalValue(speed) : std::nullopt;
    return value && *value >= 1 && *value <= 4000000;
}

bool isTerminalTypeByte(char c)
{
    return text::isAsciiAlphanumeric(c) || c == '+' || c == '-' || c == '.' || c == '_';
}

bool isTerminalType(std::string_view type)
{
    return !type.empty() && type.size() <= 64 && text::allBytes(type, isTerminalTypeByte);
}

} // namespace

void TransportOverrides::validate() const
{
    SSHCipherOrder.validate(sshCipherOrder);
    SSHHostKeyOrder.validate(sshHostKeyOrder);
    SSHKexOrder.validate(sshKexOrder);
    SSHRekeyLimits::minutes(sshRekeyMinutes);
    SSHRekeyLimits::dataBytes(sshRekeyData);
    if (!isLineMode(localEcho) || !isLineMode(localEdit))
        throw ProfileError("Choose Auto, Force on or Force off for local echo and editing.");
    if (proxy)
        proxy->validate();
    if (rloginLocalUsername && !isRloginUsername(*rloginLocalUsername))
        throw ProfileError(
            "Use at most 128 UTF-8 bytes for the Rlogin local username, without control characters.");
    if (rloginTerminalSpeed && !isRloginSpeed(*rloginTerminalSpeed))
        throw ProfileError(
            "Use an advertised Rlogin speed of 1\u20134000000, or leave blank for backend defaults.");
    if (keepaliveSeconds && (*keepaliveSeconds < 0 || *keepaliveSeconds > 86400))
        throw ProfileError(
            "Choose 0\u201386400 seconds between keepalives, or leave blank for backend defaults.");
    if (terminalType && !isTerminalType(*terminalType))
        throw ProfileError("Use a terminal type of 1\u201364 letters, numbers, +, -, . or _, or leave "
                           "blank for backend defaults.");
}

} // namespace kit
