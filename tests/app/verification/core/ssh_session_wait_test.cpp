/*
 * The verification runs' SSH session wait against the python3 fake helper on a real event
 * channel: login, output and end; a host key accepted once and a local question continued with
 * empty answers, as the helper reads them; a server prompt refused; the time-out's diagnostics.
 * And sheet buttons pressed by index.
 */
#include "../../model/model_environment.h"
#include "../../qt_application.h"
#include "../../session/session_test_support.h"
#include "../../window/prompt_test_support.h"

#include "app/session/session_workspace.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/base/profile_error.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace std::chrono_literals;

namespace {

using app::TerminalWindowController;
using app::verification::sshSessionWait;
using app_test::sendStep;
using kit::ApplicationMessage;
using kit::HelperMessage;

kit::SSHAuthenticationRequest localQuestion(std::uint32_t id)
{
    kit::SSHAuthenticationRequest request = app_test::authenticationRequest(id);
    request.name = "";
    request.prompts = {{"Press Return to begin session.", true}};
    return request;
}

kit::SSHAuthenticationRequest serverPassword(std::uint32_t id)
{
    kit::SSHAuthenticationRequest request = app_test::authenticationRequest(id);
    request.toServer = true;
    return request;
}

const std::string accessGranted = sendStep(HelperMessage::Event{"Access granted"});

// A pause that only lets the event loop turn, so a run of 400 rounds takes no wall time.
app::Task<> turnOnce(std::chrono::milliseconds)
{
    app::Task<> turn = app::yieldOnce();
    co_await turn;
}

// The wait's outcome: empty when it returned, else the sentence it threw. The wait is caught
// inside a task, since waitFor does not hand on an exception of the task it waits for.
app::Task<std::optional<std::string>> caught(TerminalWindowController &controller,
                                             std::optional<std::string> output, bool ended,
                                             app::WaitSleep sleep)
{
    try {
        app::Task<> wait = sshSessionWait(controller, std::move(output), ended, std::move(sleep));
        co_await wait;
    } catch (const kit::ProfileError &error) {
        co_return error.message();
    }
    co_return std::nullopt;
}

std::optional<std::string> waitOutcome(TerminalWindowController &controller,
                                       std::optional<std::string> output, bool ended,
                                       app::WaitSleep sleep = {})
{
    auto wait = caught(controller, std::move(output), ended, std::move(sleep));
    return QCoro::waitFor(wait);
}

class SshSessionWaitTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    // A window whose session runs the fake helper with these steps.
    TerminalWindowController &runFakeHelper(const std::vector<std::string> &steps)
    {
        auto session = std::make_unique<app::TerminalSession>(kit::TerminalOptions{});
        std::vector<std::string> arguments{app_test::fakeHelper, report().string()};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        app::LaunchRequest request = app_test::launchRequest("/usr/bin/python3", arguments);
        request.flags = app_test::sshLaunchFlags();
        session->launch(request, {{"PATH", "/usr/bin:/bin"}});
        return open(std::move(session));
    }

    TerminalWindowController &open(std::unique_ptr<app::TerminalSession> session)
    {
        auto &controller =
            model->addTerminalWindow(std::make_unique<TerminalWindowController>(*model, std::move(session)));
        controller.window()->show();
        return controller;
    }

    std::filesystem::path report() const { return folder / "report"; }
    std::string reportText() const { return kit_test::readFile(report()); }

    // The answers the helper read, decoded as the helper side reads them.
    std::vector<ApplicationMessage> replies() const
    {
        std::vector<ApplicationMessage> messages;
        std::istringstream lines(reportText());
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("reply "))
                continue;
            common::Bytes payload;
            for (std::size_t i = 6; i + 1 < line.size(); i += 2)
                payload.push_back(std::uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
            messages.push_back(ApplicationMessage::decode(payload));
        }
        return messages;
    }

    kit_test::TemporaryFolder folder;
    app_test::ModelEnvironment environment{app_test::ModelEnvironment::Store::user};
    std::unique_ptr<app::AppModel> model = environment.makeModel();
};

TEST_F(SshSessionWaitTest, ReturnsOnceLoggedInWithTheOutputAndEndedWhenAsked)
{
    const struct {
        const char *name;
        bool ended;
        std::vector<std::string> steps;
    } cases[] = {
        {"running on", false, {accessGranted, "print:WAIT_MARKER"}},
        {"ended", true, {accessGranted, "print:WAIT_MARKER", "exit:0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalWindowController &controller = runFakeHelper(c.steps);
        EXPECT_EQ(waitOutcome(controller, "WAIT_MARKER", c.ended), std::nullopt);
        app::TerminalSession &session = controller.workspace().session();
        EXPECT_NE(session.copy(true).find("WAIT_MARKER"), std::string::npos);
        EXPECT_EQ(session.isRunning(), !c.ended);
        EXPECT_EQ(session.hasChildProcess(), !c.ended);
    }
}

TEST_F(SshSessionWaitTest, AHostKeyIsAcceptedOnceAndALocalQuestionContinuedWithEmptyAnswers)
{
    TerminalWindowController &controller =
        runFakeHelper({sendStep(app_test::hostKeyRequest(7)), "reply", sendStep(localQuestion(8)), "reply",
                       accessGranted, "exit:0"});
    EXPECT_EQ(waitOutcome(controller, std::nullopt, true), std::nullopt);
    const std::vector<ApplicationMessage> answers = replies();
    ASSERT_EQ(answers.size(), 2u) << reportText();
    EXPECT_EQ(answers[0], (ApplicationMessage{
                              ApplicationMessage::HostKeyDecision{7, kit::SSHHostKeyDecision::connectOnce}}));
    const auto &answered = std::get<ApplicationMessage::AuthenticationAnswers>(answers[1].value);
    EXPECT_EQ(answered.id, 8u);
    ASSERT_TRUE(answered.answers);
    ASSERT_EQ(answered.answers->size(), 1u);
    EXPECT_TRUE(answered.answers->front().empty());
}

TEST_F(SshSessionWaitTest, ACredentialPromptForTheServerFailsTheWait)
{
    TerminalWindowController &controller =
        runFakeHelper({sendStep(serverPassword(4)), "reply", accessGranted});
    EXPECT_EQ(waitOutcome(controller, std::nullopt, false), "Unexpected session fixture credential prompt");
}

TEST_F(SshSessionWaitTest, ASessionThatNeverLogsInTimesOutWithItsStateLogAndText)
{
    TerminalWindowController &controller =
        runFakeHelper({sendStep(HelperMessage::Event{"Connecting to 127.0.0.1"}), "print:SCREEN_TEXT"});
    app::TerminalSession &session = controller.workspace().session();
    ASSERT_TRUE(app_test::waitUntil(
        [&] { return session.copy(true).find("SCREEN_TEXT") != std::string::npos; }, 10s));
    const std::optional<std::string> failure = waitOutcome(controller, "SCREEN_TEXT", false, turnOnce);
    ASSERT_TRUE(failure);
    const std::string expected = "SSH session did not become ready: " + session.state() + " " +
                                 session.eventLog().text() + " " + session.copy(true);
    EXPECT_EQ(*failure, expected);
    EXPECT_NE(failure->find("Connecting to 127.0.0.1"), std::string::npos);
}

TEST(SheetButtons, PressesTheButtonAtItsIndexAndNamesOneThatIsMissing)
{
    auto window = app_test::shownWindow();
    auto *sheet = new app::PromptSheet(window.get(), app::SheetStyle::warning, "Message", "");
    sheet->addButton("Cancel", 10);
    sheet->addButton("Connect Once", 11);
    sheet->begin();
    try {
        app::verification::pressSheetButton(*sheet, 2);
        ADD_FAILURE() << "a missing button was pressed";
    } catch (const kit::ProfileError &error) {
        EXPECT_EQ(error.message(), "The sheet has no button 3 of 2");
    }
    EXPECT_TRUE(sheet->isVisible());
    app::verification::pressSheetButton(*sheet, 1);
    EXPECT_EQ(sheet->result(), 11);
}

} // namespace
