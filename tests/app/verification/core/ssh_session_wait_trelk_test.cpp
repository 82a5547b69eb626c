/*
 * The SSH session wait with the real helper through AppModel::connect against OpenSSH sshd on
 * 127.0.0.1: the first contact's host-key sheet is accepted once (nothing is trusted) and the
 * wait sees the login, the remote command's marker and the end, which the event log holds once
 * whatever the command's status; a password login is a credential prompt the wait refuses.
 */
#include "../../../helpers/support/sshd_server.h"
#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"
#include "../../../shared/test_paths.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

using app::verification::sshSessionWait;

// Every file below the folder with its bytes.
std::map<std::string, std::string> contents(const std::filesystem::path &folder)
{
    std::map<std::string, std::string> files;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, ignored))
        if (entry.is_regular_file())
            files[entry.path().string()] = kit_test::readFile(entry.path());
    return files;
}

class SshSessionWaitTrelk : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    SshSessionWaitTrelk()
    {
        app::AppModelServices services;
        services.helperDirectory = [] {
            return std::filesystem::path(test_support::binaryDir()) / "libexec" / "kestrune";
        };
        model = environment.makeModel(std::move(services));
    }

    // A remote command that prints the marker and ends, as root on the server.
    kit::ConnectionProfile commandProfile(int port, std::string keyPath,
                                          std::string command = "echo TRELK_WAIT_OK") const
    {
        kit::ConnectionProfile profile("", kit::ConnectionKind::ssh, "127.0.0.1", port, "root",
                                       std::move(keyPath), 9600);
        profile.closeOnExit = kit::CloseOnExit::never;
        kit::ConnectionOptions options;
        options.agentAuthentication = kit::AgentAuthentication::disabled;
        options.sshSessionMode = kit::SSHSessionMode::command;
        options.remoteCommand = std::move(command);
        profile.setConnectionOptions(options);
        return profile;
    }

    // Launches the profile and waits; empty when the wait returned, else what it threw.
    std::optional<std::string> connectAndWait(const kit::ConnectionProfile &profile)
    {
        if (!model->connect(profile))
            return "connect refused: " + model->connectionError().value_or("");
        app::TerminalWindowController *controller = model->terminalController();
        if (!controller)
            return "no terminal window";
        auto wait = caught(*controller);
        return QCoro::waitFor(wait);
    }

    // waitFor does not hand on an exception of the task it waits for, so it is caught inside.
    static app::Task<std::optional<std::string>> caught(app::TerminalWindowController &controller)
    {
        try {
            app::Task<> wait = sshSessionWait(controller, "TRELK_WAIT_OK", true);
            co_await wait;
        } catch (const kit::ProfileError &error) {
            co_return error.message();
        }
        co_return std::nullopt;
    }

    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model;
};

TEST_F(SshSessionWaitTrelk, AcceptsTheFirstHostKeyOnceAndSeesTheCommandEnd)
{
    sshtest::SshdServer server;
    ASSERT_TRUE(server.running());
    const auto trustBefore = contents(model->storageDirectory());
    EXPECT_EQ(connectAndWait(commandProfile(server.port(), server.userKeyPath())), std::nullopt);
    app::TerminalSession &session = model->terminalController()->workspace().session();
    EXPECT_NE(session.copy(true).find("TRELK_WAIT_OK"), std::string::npos);
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(contents(model->storageDirectory()), trustBefore);
    model->disconnectAll();
}

// The application logs the session's end as it completes; nothing else writes that line.
TEST_F(SshSessionWaitTrelk, ACommandsEndIsOneEventLogEntry)
{
    sshtest::SshdServer server;
    ASSERT_TRUE(server.running());
    for (const auto &[exit, ended] :
         {std::pair{"exit 3", "Session ended (3)"}, std::pair{"exit 0", "Session ended"}}) {
        SCOPED_TRACE(exit);
        EXPECT_EQ(connectAndWait(commandProfile(server.port(), server.userKeyPath(),
                                                std::string("echo TRELK_WAIT_OK; ") + exit)),
                  std::nullopt);
        const app::TerminalSession &session = model->terminalController()->workspace().session();
        EXPECT_EQ(session.state(), ended);
        const auto &events = session.eventLog().events();
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const kit::SessionEvent &event) {
                                    return event.message.starts_with("Session ended");
                                }),
                  1)
            << session.eventLog().text();
        EXPECT_EQ(events.back().message, ended) << session.eventLog().text();
    }
    model->disconnectAll();
}

TEST_F(SshSessionWaitTrelk, APasswordLoginIsAnUnexpectedCredentialPrompt)
{
    sshtest::SshdServer server({}, "", "wait-test-password");
    ASSERT_TRUE(server.running());
    EXPECT_EQ(connectAndWait(commandProfile(server.port(), "")),
              "Unexpected session fixture credential prompt");
    model->disconnectAll();
}

} // namespace
