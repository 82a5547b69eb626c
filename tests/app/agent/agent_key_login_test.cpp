/*
 * A key loaded into the private agent logs a session in: AppModel's agent started, a protected
 * key made by quorlet loaded through addKey, then AppModel::connect through the real helper
 * against OpenSSH sshd on 127.0.0.1 with no key file, the profile choosing the Kestrune agent.
 * Only the agent holds the key, so the remote command's marker shows that it signed.
 */
#include "agent_test_support.h"

#include "../../helpers/support/sshd_server.h"
#include "../keys/key_test_support.h"
#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr char marker[] = "AGENT_LOGIN_OK";

// The wait's refusal, or none once the marker was shown and the session ended.
app::Task<std::optional<std::string>> waitForMarker(app::TerminalWindowController &controller)
{
    try {
        app::Task<> wait = app::verification::sshSessionWait(controller, marker, true);
        co_await wait;
    } catch (const kit::ProfileError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

TEST(AgentKeyLogin, AKeyLoadedIntoThePrivateAgentLogsASessionIn)
{
    app_test::ensureApplication();
    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    app::AppModelServices services;
    services.helperDirectory = agent_test::builtHelperFolder;
    const std::unique_ptr<app::AppModel> model = environment.makeModel(std::move(services));
    app::ManagedAgent &agent = model->managedAgent();
    app::Task<> start = agent.start();
    ASSERT_TRUE(agent_test::finish(start));
    ASSERT_TRUE(agent.running()) << agent.message();

    kit_test::TemporaryFolder files;
    const std::filesystem::path key = files / "login.qkf";
    app::KeyTool::generate(key_test::quorlet, kit::KeyAlgorithm::ed25519, "login phrase", key,
                           "login@example", kit::QKFVersion::current, 0);
    agent.selectSources({key});
    agent.setKeyPassphrase("login phrase");
    app::Task<> load = agent.addKey();
    ASSERT_TRUE(app_test::waitUntil([&] { return load.isReady(); }, 180s));
    ASSERT_EQ(agent.message(), "Key loaded for at most 3600 seconds. The source file is unchanged.");

    sshtest::SshdServer server;
    ASSERT_TRUE(server.running());
    server.authorize(app::KeyTool::publicKey(key_test::quorlet, key));
    kit::ConnectionProfile profile("", kit::ConnectionKind::ssh, "127.0.0.1", server.port(), "root", "",
                                   9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options;
    options.agentAuthentication = kit::AgentAuthentication::enabled;
    options.agentSource = kit::AgentSource::tidewell;
    options.sshSessionMode = kit::SSHSessionMode::command;
    options.remoteCommand = std::string("echo ") + marker;
    profile.setConnectionOptions(options);
    ASSERT_TRUE(model->connect(profile)) << model->connectionError().value_or("");
    app::TerminalWindowController *controller = model->terminalController();
    ASSERT_NE(controller, nullptr);
    auto wait = waitForMarker(*controller);
    EXPECT_EQ(QCoro::waitFor(wait), std::nullopt);
    EXPECT_NE(controller->workspace().session().copy(true).find(marker), std::string::npos);
    model->disconnectAll();
    agent.shutdown();
}

} // namespace
