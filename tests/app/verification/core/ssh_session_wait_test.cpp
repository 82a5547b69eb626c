/*
 * The verification runs' SSH session wait against the python3 fake helper on a real event
 * channel: login, output and end; a host key accepted once and a local question continued with
 * empty answers, as the helper reads them; a server prompt refused; the time-out's diagnostics.
 * The way from the closing local question to the fixture shell, and a server prompt or no
 * question at all in its place. And sheet buttons pressed by index.
 */
#include "../../window/prompt_test_support.h"
#include "../wait_test_support.h"

#include "app/session/session_workspace.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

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

std::optional<std::string> waitOutcome(TerminalWindowController &controller,
                                       std::optional<std::string> output, bool ended,
                                       app::WaitSleep sleep = {})
{
    return app_test::thrownSentence(sshSessionWait(controller, std::move(output), ended, std::move(sleep)));
}

using SshSessionWaitTest = app_test::FakeHelperWindowTest;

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
    const std::optional<std::string> failure =
        waitOutcome(controller, "SCREEN_TEXT", false, app_test::turnOnce);
    ASSERT_TRUE(failure);
    const std::string expected = "SSH session did not become ready: " + session.state() + " " +
                                 session.eventLog().text() + " " + session.copy(true);
    EXPECT_EQ(*failure, expected);
    EXPECT_NE(failure->find("Connecting to 127.0.0.1"), std::string::npos);
}

// The terminal's echo shows the command typed at the prompt. The prompt is seen as the copy of
// the terminal text holds it, so its wait ends well before its rounds run out.
TEST_F(SshSessionWaitTest, TheClosingLocalQuestionLeadsToTheFixtureShellWhereTheCommandIsTyped)
{
    TerminalWindowController &controller =
        runFakeHelper({accessGranted, sendStep(localQuestion(8)), "reply", "print:TIDEWELL_FIXTURE_READY> "});
    const QPointer<app::TerminalSession> session = &controller.workspace().session();
    int pauses = 0;
    const app::WaitSleep counted = [&pauses](std::chrono::milliseconds step) {
        ++pauses;
        return app::sleepFor(step);
    };
    EXPECT_EQ(app_test::thrownSentence(app::verification::continueToFixtureShell(
                  &controller, session, "TYPED_AT_PROMPT\r", "No closing question", counted)),
              std::nullopt);
    EXPECT_LT(pauses, 200);
    const std::vector<ApplicationMessage> answers = replies();
    ASSERT_EQ(answers.size(), 1u) << reportText();
    const auto &answered = std::get<ApplicationMessage::AuthenticationAnswers>(answers[0].value);
    EXPECT_EQ(answered.id, 8u);
    EXPECT_TRUE(app_test::waitUntil(
        [&] { return session && session->copy(true).find("TYPED_AT_PROMPT") != std::string::npos; }, 10s));
}

TEST_F(SshSessionWaitTest, AServerPromptOrNoQuestionInsteadOfTheClosingOneIsTheCallersFailure)
{
    const struct {
        const char *name;
        std::vector<std::string> steps;
    } cases[] = {
        {"a server prompt", {accessGranted, sendStep(serverPassword(4)), "reply"}},
        {"no question", {accessGranted, "print:TIDEWELL_FIXTURE_READY> "}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalWindowController &controller = runFakeHelper(c.steps);
        const QPointer<app::TerminalSession> session = &controller.workspace().session();
        EXPECT_EQ(app_test::thrownSentence(app::verification::continueToFixtureShell(
                      &controller, session, "TYPED_AT_PROMPT\r", "No closing question")),
                  "No closing question");
        EXPECT_EQ(app::verification::engineText(session).find("TYPED_AT_PROMPT"), std::string::npos);
    }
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
