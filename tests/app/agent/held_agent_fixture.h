/*
 * HeldAgentFixture: the private agent started under a guardian script that lives exactly as long
 * as its lifeline, with a HeldAgent serving the private socket, for tests that set each reply.
 * The script cleans nothing up, so the teardown removes the folder and the held agent's socket.
 */
#pragma once

#include "agent_test_support.h"
#include "held_agent.h"

#include "app/agent/managed_agent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace agent_test {

class HeldAgentFixture : public testing::Test {
protected:
    static void SetUpTestSuite();
    void TearDown() override;

    // Starts the agent with the held agent answering `reply`; asserts that it runs.
    void startServing(HeldAgent::Bytes reply);

    FakeGuardian guardian{"exec cat >/dev/null"};
    app::ManagedAgent agent{[this] { return guardian.folder(); }};
    std::filesystem::path folder;
    std::unique_ptr<HeldAgent> fake;
};

} // namespace agent_test
