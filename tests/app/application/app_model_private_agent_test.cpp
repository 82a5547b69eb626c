/*
 * The private agent behind AppModel: a session whose profile chooses it gets its socket (and no
 * agent pid of the environment's) while it runs, and keys added to that socket are the agent's.
 */
#include "../agent/agent_test_support.h"
#include "../model/fake_helper.h"

#include "app/agent/managed_agent.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"

#include "../../shared/run_command.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using app_test::LaunchTest;

TEST_F(LaunchTest, ASessionChoosingThePrivateAgentGetsItsSocket)
{
    app::ManagedAgent &agent = model->managedAgent();
    // The guardian beside the fake connection helper.
    ASSERT_TRUE(agent_test::startWithBuiltGuardian(agent, helper.directory())) << agent.message();

    kit::ConnectionProfile profile = app_test::sshProfile("private agent");
    kit::ConnectionOptions options;
    options.agentSource = kit::AgentSource::tidewell;
    profile.setConnectionOptions(options);
    // The window, and the session waited on, stay after the helper's clean end.
    profile.closeOnExit = kit::CloseOnExit::never;
    app_test::ScopedVariable pid("SSH_AGENT_PID", "4242");
    app_test::ScopedVariable socket("SSH_AUTH_SOCK", "/tmp/environment-agent.sock");
    ASSERT_TRUE(model->connect(profile)) << model->connectionError().value_or("");
    ASSERT_TRUE(ended(onlyWindow().workspace().session()));
    const std::vector<app_test::HelperLaunch> launches = helper.launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].environment.at("SSH_AUTH_SOCK"), agent.socket()->string());
    EXPECT_FALSE(launches[0].has("SSH_AGENT_PID"));

    kit_test::TemporaryFolder keys;
    const std::string key = (keys / "id_ed25519").string();
    ASSERT_EQ(test_support::run("ssh-keygen -q -t ed25519 -N '' -C handed-over -f '" + key + "'"), 0);
    const std::string onSocket = "SSH_AUTH_SOCK='" + launches[0].environment.at("SSH_AUTH_SOCK") + "' ";
    ASSERT_EQ(test_support::run(onSocket + "ssh-add '" + key + "'"), 0);
    EXPECT_NE(test_support::outputOf(onSocket + "ssh-add -l").find("handed-over"), std::string::npos);

    // Stopped, the same profile starts nothing.
    agent.shutdown();
    EXPECT_FALSE(model->connect(profile));
    EXPECT_EQ(model->connectionError(), app::ManagedAgent::notRunningMessage);
    EXPECT_EQ(helper.launches().size(), 1u);
}

} // namespace
