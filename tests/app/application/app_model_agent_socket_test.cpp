/*
 * AppModel::agentSocket's decision: only SSH sessions that choose the private agent (for
 * authentication, or with authentication off only to forward it where forwarding is allowed)
 * ask for it, and while it is not running they are refused with its sentence.
 */
#include "../model/model_environment.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

namespace {

constexpr char notRunning[] = "The Kestrune agent is not running. Start it under Tools \u2192 SSH "
                              "Agent, or choose Environment agent in SSH \u2192 Auth.";

TEST(AgentSocket, OnlyTheChosenPrivateAgentIsAskedFor)
{
    const app_test::ModelEnvironment environment;
    const std::unique_ptr<app::AppModel> model = environment.makeModel();
    using kit::AgentAuthentication;
    using kit::AgentSource;
    struct Case {
        kit::ConnectionKind kind;
        AgentAuthentication authentication;
        std::optional<bool> forwarding;
        std::optional<AgentSource> source;
        bool allowForwarding;
        bool asks; // else the environment's agent (no socket)
    };
    const std::vector<Case> cases = {
        {kit::ConnectionKind::ssh,
         AgentAuthentication::backendDefault,
         {},
         AgentSource::tidewell,
         false,
         true},
        {kit::ConnectionKind::ssh, AgentAuthentication::enabled, {}, AgentSource::tidewell, false, true},
        {kit::ConnectionKind::ssh, AgentAuthentication::enabled, {}, AgentSource::environment, true, false},
        {kit::ConnectionKind::ssh, AgentAuthentication::enabled, {}, std::nullopt, true, false},
        {kit::ConnectionKind::ssh, AgentAuthentication::disabled, true, AgentSource::tidewell, true, true},
        {kit::ConnectionKind::ssh, AgentAuthentication::disabled, true, AgentSource::tidewell, false, false},
        {kit::ConnectionKind::ssh, AgentAuthentication::disabled, false, AgentSource::tidewell, true, false},
        {kit::ConnectionKind::ssh, AgentAuthentication::disabled, {}, AgentSource::tidewell, true, false},
        {kit::ConnectionKind::telnet, AgentAuthentication::enabled, true, AgentSource::tidewell, true, false},
        {kit::ConnectionKind::serial, AgentAuthentication::enabled, true, AgentSource::tidewell, true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        kit::ConnectionProfile profile = app_test::sshProfile("agent");
        profile.kind = c.kind;
        kit::ConnectionOptions options;
        options.agentAuthentication = c.authentication;
        options.agentForwarding = c.forwarding;
        options.agentSource = c.source;
        profile.setConnectionOptions(options);
        EXPECT_EQ(kit_test::profileErrorOf(
                      [&] { EXPECT_EQ(model->agentSocket(profile, c.allowForwarding), std::nullopt); }),
                  c.asks ? notRunning : "(no error)")
            << i;
    }
}

} // namespace
