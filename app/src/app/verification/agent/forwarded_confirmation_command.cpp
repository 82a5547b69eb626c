/*
 * The forwarded confirmation's remote command (forwarded_confirmation_command.h).
 */
#include "app/verification/agent/forwarded_confirmation_command.h"

#include <algorithm>

namespace app::verification {

namespace {

bool plainPathByte(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '.' || byte == '_' || byte == '/' || byte == '-';
}

} // namespace

std::optional<std::string> forwardedConfirmationCommand(std::string_view signerPath)
{
    if (signerPath.empty() || !std::ranges::all_of(signerPath, plainPathByte))
        return std::nullopt;
    const std::string path(signerPath);
    return "/usr/bin/ssh-add -T '" + path + "' && printf 'FORWARD_ALLOWED\\n'; if /usr/bin/ssh-add -T '" +
           path + "'; then printf 'UNEXPECTED_ALLOW\\n'; else printf 'FORWARD_DENIED\\n'; fi";
}

} // namespace app::verification
