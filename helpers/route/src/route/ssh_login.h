/*
 * The SSH login, one reusable unit for every SSH connection a helper makes (the destination, and
 * a jump host whose byte stream is given the same way): it builds the transport from the
 * session's SSH settings, raises the algorithm warnings, verifies the host key and
 * authenticates, each question in the endpoint's scope (ssh_verification.h, ssh_prompts.h).
 * What it hands back is a link (ssh_link.h) ready for the connection layer.
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "route/ssh_link.h"
#include "route/ssh_settings.h"

#include <memory>
#include <string>
#include <vector>

namespace route {

enum class SshScope { destination, jumpHost };

// One SSH server to verify and log in to.
struct SshEndpoint {
    SshScope scope = SshScope::destination;
    std::string host; // as given: the trust entry and certificate principals use it
    int port = 22;
    std::string user; // empty: asked
    std::string keyFile;
    std::string certificateFile;
    std::vector<std::string> hostKeyPins;
};

struct SshLoginResult {
    std::unique_ptr<SshLink> link; // authenticated; its connection layer exists
    bool answeredPrompts = false; // the user answered some prompt on the way
};

// Logs in over `fd`, a connected stream socket (owned from now on) whose first bytes from the
// server may already sit in `firstBytes`. Throws FatalError (printed) for refusals and
// failures, HelperExit when the user cancels or the loop stops.
SshLoginResult loginSsh(helper::EventLoop &loop, helper::EventClient &events, const SshSettings &settings,
                        const SshEndpoint &endpoint, int fd, const std::string &firstBytes);

} // namespace route
