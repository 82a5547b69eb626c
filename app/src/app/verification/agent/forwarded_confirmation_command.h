/*
 * The remote command of the forwarded confirmation: two signing tests of the forwarded agent
 * with the key of the signer file, named by its path between single quotes in a command the
 * server's shell runs. Only a path of plain bytes goes in, so no path can add a command.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app::verification {

// "FORWARD_ALLOWED" after a first successful test, then "FORWARD_DENIED" when the second fails
// ("UNEXPECTED_ALLOW" when it succeeds). None for a path holding any byte outside
// [A-Za-z0-9._/-], a quote and control characters among them, or for an empty one.
std::optional<std::string> forwardedConfirmationCommand(std::string_view signerPath);

} // namespace app::verification
