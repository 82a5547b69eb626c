/*
 * The private agent's requests as main-thread tasks: each is one AgentSocket exchange on a worker
 * thread of its own, given nothing but copies of the socket path and the request body. Every
 * failure is thrown as the exchange or the reply check throws it (a ProfileError's sentence).
 */
#pragma once

#include "app/tasks/task.h"

#include "bytes/secret_bytes.h"
#include "kit/agent/agent_identity.h"

#include <filesystem>
#include <vector>

namespace app {

// The identities the agent lists now.
Task<std::vector<kit::AgentIdentity>> listIdentities(std::filesystem::path socket);

// Sends `request` (wiped with its frame once sent) and requires the success reply alone.
Task<> requireAgentSuccess(std::filesystem::path socket, common::SecretBytes request);

} // namespace app
