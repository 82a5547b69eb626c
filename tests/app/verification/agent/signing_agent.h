/*
 * The tests' throw-away signer: the system's ssh-agent on a socket in a folder of the test's,
 * holding a new Ed25519 key whose private file is gone, so that only the agent can sign with it.
 */
#pragma once

#include "app/process/child_process.h"

#include <filesystem>

namespace agent_scenario_test {

struct SigningAgent {
    std::filesystem::path socket;
    app::ChildProcess agent;
    std::filesystem::path publicKey; // the key's public line, with its line feed
};

// The agent started in `folder` and the key ("signer", commented "signer") added to it. Throws
// std::runtime_error when a step fails. Needs the test application (app_test::ensureApplication).
SigningAgent startSigningAgent(const std::filesystem::path &folder);

} // namespace agent_scenario_test
