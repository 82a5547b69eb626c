/*
 * The SFTP console end to end: AppModel's openSFTPConsole runs the built SFTP helper in a real
 * terminal window against OpenSSH sshd (internal-sftp, 127.0.0.1), the test answering its
 * host-key question and typing as a user would: the prompt appears, a put and a get move the
 * same bytes both ways, and after quit Restart Session opens a fresh console with the same
 * profile in the same window.
 */
#include "../../helpers/support/sshd_server.h"
#include "../model/model_environment.h"
#include "../qt_application.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

// The screen's text drops the space after it at the end of a line.
constexpr char prompt[] = "lurne>";

std::size_t prompts(const app::TerminalSession &session)
{
    const std::string text = session.copy(true);
    std::size_t found = 0;
    for (std::size_t at = text.find(prompt); at != std::string::npos; at = text.find(prompt, at + 1))
        found++;
    return found;
}

// Runs the event loop until `done` holds, answering a host-key question with "connect once".
bool answeringUntil(app::TerminalSession &session, const std::function<bool()> &done)
{
    return app_test::waitUntil(
        [&] {
            app::NativeHelperRequests &requests = session.nativeRequests();
            if (const kit::SSHHostKeyRequest *question = requests.hostKeyRequest())
                requests.respondToHostKey(question->id, kit::SSHHostKeyDecision::connectOnce);
            return done();
        },
        60s);
}

TEST(SftpConsoleSshd, PutAndGetThenRestartInTheSameWindow)
{
    app_test::ensureApplication();
    const sshtest::SshdServer server({}, "Subsystem sftp internal-sftp\n");
    ASSERT_TRUE(server.running());
    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    app::AppModelServices services;
    services.helperDirectory = [] { return fs::path(test_support::binaryDir()) / "libexec" / "kestrune"; };
    const std::unique_ptr<app::AppModel> model = environment.makeModel(std::move(services));

    kit::ConnectionProfile profile("sftp box", kit::ConnectionKind::ssh, "127.0.0.1", server.port(), "root",
                                   server.userKeyPath(), 9600);
    kit::ConnectionOptions options;
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    profile.setConnectionOptions(options);
    ASSERT_TRUE(model->openSFTPConsole(profile)) << model->connectionError().value_or("");
    ASSERT_EQ(model->terminalWindows().size(), 1u);
    app::TerminalWindowController &window = *model->terminalWindows().front();
    app::TerminalSession *console = &window.workspace().session();
    EXPECT_EQ(console->title(), "SFTP: sftp box");
    ASSERT_TRUE(answeringUntil(*console, [&] { return prompts(*console) >= 1; })) << console->copy(true);

    sshtest::TempDir local, remote;
    const fs::path source = fs::path(local.path()) / "source.bin";
    const fs::path uploaded = fs::path(remote.path()) / "uploaded.bin";
    const fs::path back = fs::path(local.path()) / "back.bin";
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
    kit_test::writeFile(source, bytes);

    console->input("put " + source.string() + " " + uploaded.string() + "\r");
    ASSERT_TRUE(answeringUntil(*console, [&] { return prompts(*console) >= 2; })) << console->copy(true);
    console->input("get " + uploaded.string() + " " + back.string() + "\r");
    ASSERT_TRUE(answeringUntil(*console, [&] { return prompts(*console) >= 3; })) << console->copy(true);
    EXPECT_EQ(kit_test::readFile(uploaded), bytes);
    EXPECT_EQ(kit_test::readFile(back), bytes);

    console->input("quit\r");
    ASSERT_TRUE(answeringUntil(*console, [&] {
        return !console->isRunning() && !console->hasChildProcess();
    })) << console->copy(true);
    ASSERT_TRUE(model->canReconnect());
    model->setDraft(kit::ConnectionProfile("other", kit::ConnectionKind::telnet, "elsewhere.invalid",
                                           std::nullopt, "", "", 9600));
    model->reconnect();
    ASSERT_EQ(model->terminalWindows().size(), 1u);
    EXPECT_EQ(model->terminalWindows().front().get(), &window);
    app::TerminalSession *fresh = &window.workspace().session();
    EXPECT_NE(fresh, console);
    EXPECT_TRUE(window.workspace().sftpConsole);
    EXPECT_EQ(window.workspace().profile, profile.validated(false));
    ASSERT_TRUE(answeringUntil(*fresh, [&] { return prompts(*fresh) >= 1; })) << fresh->copy(true);
    fresh->stop();
    ASSERT_TRUE(app_test::waitUntil([&] { return !fresh->hasChildProcess(); }, 10s));
}

} // namespace
