/*
 * The agent-forwarding scenario's wait against the python3 fake helper on a real event channel:
 * a marker and the end, a local question continued with empty answers, and, unlike the shared
 * SSH session wait, a host-key question that fails the run unanswered; a server prompt refused;
 * the time-out's diagnostics.
 */
#include "../wait_test_support.h"

#include "app/session/session_workspace.h"
#include "app/verification/agent/forwarding_wait.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using app::TerminalWindowController;
using app_test::sendStep;
using kit::ApplicationMessage;
using kit::HelperMessage;
namespace verification = app::verification;

kit::SSHAuthenticationRequest question(std::uint32_t id, bool toServer)
{
    kit::SSHAuthenticationRequest request = app_test::authenticationRequest(id);
    request.name = "";
    request.prompts = {{"Press Return to begin session.", true}};
    request.toServer = toServer;
    return request;
}

std::optional<std::string> waitOutcome(TerminalWindowController &window, std::optional<std::string> marker,
                                       bool ended, app::WaitSleep sleep = {})
{
    return app_test::thrownSentence(
        verification::forwardingWait(window, std::move(marker), ended, std::move(sleep)));
}

using ForwardingWaitTest = app_test::FakeHelperWindowTest;

TEST_F(ForwardingWaitTest, ALocalQuestionIsContinuedOnTheWayToTheMarkerAndTheEnd)
{
    TerminalWindowController &window =
        runFakeHelper({sendStep(question(8, false)), "reply", "print:SIGN_MARKER", "exit:0"});
    EXPECT_EQ(waitOutcome(window, "SIGN_MARKER", true), std::nullopt);
    const app::TerminalSession &session = window.workspace().session();
    EXPECT_FALSE(session.isRunning() || session.hasChildProcess());
    const std::vector<ApplicationMessage> answers = replies();
    ASSERT_EQ(answers.size(), 1u) << reportText();
    const auto &answered = std::get<ApplicationMessage::AuthenticationAnswers>(answers[0].value);
    EXPECT_EQ(answered.id, 8u);
    ASSERT_TRUE(answered.answers && answered.answers->size() == 1u);
    EXPECT_TRUE(answered.answers->front().empty());
}

TEST_F(ForwardingWaitTest, ATrustQuestionOrAServerPromptFailsTheWaitUnanswered)
{
    const struct {
        const char *name;
        std::string request;
        const char *sentence;
    } cases[] = {
        {"host key", sendStep(app_test::hostKeyRequest(7)), verification::forwardingTrustRequested},
        {"server prompt", sendStep(question(4, true)), verification::forwardingCredentialPrompt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalWindowController &window = runFakeHelper({c.request, "reply", "print:SIGN_MARKER"});
        EXPECT_EQ(waitOutcome(window, "SIGN_MARKER", false), c.sentence);
    }
    EXPECT_TRUE(replies().empty()) << reportText();
}

TEST_F(ForwardingWaitTest, ASessionThatNeverShowsTheMarkerTimesOutWithItsStateLogAndText)
{
    TerminalWindowController &window =
        runFakeHelper({sendStep(HelperMessage::Event{"Access granted"}), "print:NO_FORWARD_SOCKET"});
    app::TerminalSession &session = window.workspace().session();
    ASSERT_TRUE(app_test::waitUntil(
        [&] { return session.copy(true).find("NO_FORWARD_SOCKET") != std::string::npos; }, 10s));
    const std::optional<std::string> failure =
        waitOutcome(window, "SECOND_SIGN_DENIED", false, app_test::turnOnce);
    EXPECT_EQ(failure, verification::forwardingNotSettled + session.state() + " " +
                           session.eventLog().text() + " " + session.copy(true));
}

} // namespace
