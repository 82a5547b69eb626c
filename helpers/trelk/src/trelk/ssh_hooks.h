/*
 * The SSH backend's two hand-over points to forwarding and the jump host, kept apart from the
 * session code (ssh_backend.cpp) so each side can grow alone: opening the byte stream to the
 * destination when the session goes through an SSH jump host, and starting the forwarding
 * rules and agent forwarding once the destination's connection layer exists.
 */
#pragma once

#include "helper/event_client.h"
#include "helper/event_loop.h"
#include "trelk/session_settings.h"
#include "trelk/ssh_link.h"

#include <memory>
#include <string>

namespace trelk {

// Whatever must live as long as a stream does (a jump host's connection and its relay).
class SshCarrier {
public:
    virtual ~SshCarrier() = default;
};

struct SshStream {
    int fd = -1;            // a connected stream socket, handed to the login
    std::string firstBytes; // the server's first bytes, already read
    std::unique_ptr<SshCarrier> carrier;
    bool answeredPrompts = false; // the user answered prompts on the way (a jump host's login)
};

// The stream to the destination through the session's SSH jump host. Throws FatalError.
SshStream openThroughJumpHost(helper::EventLoop &loop, helper::EventClient &events, const SessionSettings &settings);

// Starts the forwarding rules and, when asked for, agent forwarding on the destination's
// connection, served in its loop until the returned object goes (nothing when there is neither).
// `agentForwarding` is set when the session channel should ask the server to forward the agent.
std::unique_ptr<SshCarrier> startLinkForwarding(const SshSettings &settings, SshLink &link, bool &agentForwarding);

} // namespace trelk
