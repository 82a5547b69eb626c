/*
 * The SSH backend's hand-over point to forwarding, kept apart from the session code
 * (ssh_backend.cpp) so each side can grow alone: starting the forwarding rules and agent
 * forwarding once the destination's connection layer exists.
 */
#pragma once

#include "route/ssh_link.h"
#include "route/ssh_route.h"
#include "trelk/ssh_session_options.h"

#include <memory>

namespace trelk {

// Starts the forwarding rules and, when asked for, agent forwarding on the destination's
// connection, served in its loop until the returned object goes (nothing when there is neither).
// `agentForwarding` is set when the session channel should ask the server to forward the agent.
std::unique_ptr<route::SshCarrier> startLinkForwarding(const SshSessionOptions &options, route::SshLink &link,
                                                       bool &agentForwarding);

} // namespace trelk
