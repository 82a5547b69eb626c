/*
 * What the live authentication checks know before they connect: the fixture the outside driver
 * describes in APP_AUTH_FIXTURE_INFO (its server's port, the key it accepts, the fingerprint its
 * host key shows and the login mode), read from private temporary storage only, and the table of
 * sheets a login through the real helper raises in each mode, with the answers each gets.
 */
#pragma once

#include "app/verification/core/login_fixture.h"

#include "kit/channel/ssh_authentication_request.h"

#include <optional>
#include <string>
#include <vector>

namespace app::verification {

enum class LiveAuthenticationMode { password, keyboardInteractive, encryptedKey };

// "keyboard-interactive" and "encrypted-key" exactly; anything else, or nothing, is password.
LiveAuthenticationMode liveAuthenticationMode(const std::optional<std::string> &authentication);

// The key as the file writes it; the profile uses it unresolved in encrypted-key mode.
struct LiveAuthenticationFixture : LoginFixture {
    LiveAuthenticationMode mode = LiveAuthenticationMode::password;
};

// The fixture of APP_AUTH_FIXTURE_INFO. ProfileError "Missing private authentication fixture",
// "Authentication fixture must use private temporary storage", "Invalid authentication fixture"
// (4096 bytes or more, or no regular file), "Invalid fixture port" (outside 1 to 65535) and
// "Encrypted fixture key must stay in private temporary storage" (encrypted-key mode, the
// resolved key outside the fixture's own folder); the reader's and decoder's errors unchanged.
LiveAuthenticationFixture readLiveAuthenticationFixture();

// One authentication sheet of a login: whether its request goes to and comes from the server,
// the answers typed (one per field) and the echo flags of its prompts.
struct LiveAuthenticationStep {
    bool toServer = false;
    bool fromServer = false;
    std::vector<std::string> answers;
    std::vector<bool> echo;
};

// Sheet `step` (from 0) of a login in `mode`: the user name, the mode's credentials (two rounds
// of keyboard-interactive questions), then the helper's own closing prompt with one empty answer.
LiveAuthenticationStep liveAuthenticationStep(LiveAuthenticationMode mode, int step);

// The request is the step's: the same destination, origin and echo flags in order.
bool matchesStep(const kit::SSHAuthenticationRequest &request, const LiveAuthenticationStep &step);

// The secrets no terminal text or Event Log may show: the account's password, the key's passphrase.
std::vector<std::string> liveAuthenticationSecrets();

} // namespace app::verification
