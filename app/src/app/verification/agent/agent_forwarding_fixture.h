/*
 * The agent-forwarding scenario's fixture and remote commands: the loopback login the outside
 * driver leaves in a private host-key folder, with its key inside that folder, and the probe
 * commands the server's shell runs. The probe names files of the fixture folder between single
 * quotes, so only a folder spelled with plain path bytes is accepted.
 */
#pragma once

#include "app/verification/core/login_fixture.h"

#include <string>
#include <string_view>

namespace app::verification {

inline constexpr char forwardingFixtureVariable[] = "APP_CONNECTION_FIXTURE_INFO";
inline constexpr char missingForwardingFixture[] = "Missing private agent-forwarding fixture";
inline constexpr char forwardingKeyNotPrivate[] = "Forwarding key must stay private";

inline constexpr char forwardingTriggerName[] = "forwarding-remove-trigger";
inline constexpr char forwardingPublicKeyName[] = "user.pub";

// Run without forwarding: says whether the server gave the session an agent socket.
inline constexpr char socketProbeCommand[] =
    "if test -n \"$SSH_AUTH_SOCK\"; then printf 'WRONG_FORWARD_SOCKET\\n'; else printf "
    "'NO_FORWARDED_AGENT\\n'; fi";

// Only ASCII letters, digits, ".", "_", "/" and "-": nothing the shell reads inside single quotes
// as anything but itself.
bool isShellPlainPath(std::string_view path);

// The forwarded agent signs for the folder's "user.pub" ("FORWARD_SIGN_OK", printed through a
// format so the command text never holds it), the command then polls for the trigger file and
// tries once more ("SECOND_SIGN_OK" or "SECOND_SIGN_DENIED"); no socket at all prints
// "NO_FORWARD_SOCKET". Throws kit::ProfileError(missingForwardingFixture) unless
// isShellPlainPath(folder).
std::string forwardingProbeCommand(std::string_view folder);

// readLoginFixture with this scenario's sentences: missingForwardingFixture for the file and its
// folder (a folder that is no plain shell path included), forwardingKeyNotPrivate for the port
// and for a key that is not a plain private path inside the folder.
LoginFixture readForwardingFixture();

} // namespace app::verification
