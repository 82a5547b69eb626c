/*
 * The duplication scenario's readiness wait: the choice of answer over what a window shows, as a
 * table; then against the python3 fake helper on a real event channel, the fixture's host key
 * accepted once and the closing question continued up to the shell, a warning continued once, a
 * console ready at its prompt, another server's host key left unanswered until the wait runs
 * out, and a session without a child failing at once with its event log.
 */
#include "../../window/prompt_test_support.h"
#include "../wait_test_support.h"

#include "app/session/session_workspace.h"
#include "app/verification/windowbehaviour/duplicate_ready.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using app::TerminalWindowController;
using app::verification::readinessAnswer;
using app::verification::ReadinessAnswer;
using app::verification::ShownSheets;
using app::verification::VerificationAnswer;
using app_test::sendStep;
using kit::ApplicationMessage;
using kit::HelperMessage;

constexpr char fixtureFingerprint[] = "SHA256:fixtureFingerprintOfTheDriversServer";

TEST(DuplicateReadinessAnswer, AcceptsOnlyTheFixturesHostKeyAndContinuesWarningsAndQuestions)
{
    const struct {
        const char *name;
        ShownSheets shown;
        ReadinessAnswer answer;
    } cases[] = {
        {"the fixture's host key",
         {.verification = true, .fixtureFingerprint = true},
         {VerificationAnswer::connectOnce}},
        {"another host key", {.verification = true}, {}},
        {"an algorithm warning",
         {.verification = true, .algorithmWarning = true},
         {VerificationAnswer::continueOnce}},
        {"the authentication sheet", {.authentication = true}, {.continueWithEmptyFields = true}},
        {"a fingerprint with no sheet", {.fixtureFingerprint = true}, {}},
        {"nothing", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readinessAnswer(c.shown), c.answer);
    }
}

kit::SSHHostKeyRequest hostKeyShowing(std::uint32_t id, const std::string &fingerprint)
{
    kit::SSHHostKeyRequest request = app_test::hostKeyRequest(id);
    request.items.push_back({kit::SSHDialogItem::Kind::paragraph, "The key fingerprint is " + fingerprint});
    return request;
}

kit::SSHAuthenticationRequest closingQuestion(std::uint32_t id)
{
    kit::SSHAuthenticationRequest request = app_test::authenticationRequest(id);
    request.name = "Access granted";
    request.prompts = {{"Press Return to begin session. ", false}};
    return request;
}

const std::string shellStarted = sendStep(HelperMessage::Event{"Started a shell/command"});

class DuplicateReadyTest : public app_test::FakeHelperWindowTest {
protected:
    std::optional<std::string> outcome(TerminalWindowController &controller, bool console,
                                       app::WaitSleep sleep = {})
    {
        return app_test::thrownSentence(
            app::verification::duplicateReady(controller, console, fixtureFingerprint, std::move(sleep)));
    }
};

TEST_F(DuplicateReadyTest, TheFixturesHostKeyIsAcceptedOnceAndTheClosingQuestionLeadsToTheShell)
{
    TerminalWindowController &controller =
        runFakeHelper({sendStep(hostKeyShowing(3, fixtureFingerprint)), "reply", sendStep(closingQuestion(4)),
                       "reply", shellStarted});
    EXPECT_EQ(outcome(controller, false), std::nullopt);
    const std::vector<ApplicationMessage> answers = replies();
    ASSERT_EQ(answers.size(), 2u) << reportText();
    EXPECT_EQ(answers[0], (ApplicationMessage{
                              ApplicationMessage::HostKeyDecision{3, kit::SSHHostKeyDecision::connectOnce}}));
    const auto &answered = std::get<ApplicationMessage::AuthenticationAnswers>(answers[1].value);
    EXPECT_EQ(answered.id, 4u);
    ASSERT_TRUE(answered.answers);
    ASSERT_EQ(answered.answers->size(), 1u);
    EXPECT_TRUE(answered.answers->front().empty());
}

TEST_F(DuplicateReadyTest, AWarningIsContinuedOnceAndAConsoleIsReadyAtItsPrompt)
{
    TerminalWindowController &controller =
        runFakeHelper({sendStep(app_test::algorithmWarning(5)), "reply", "print:lurne> "});
    EXPECT_EQ(outcome(controller, true), std::nullopt);
    const std::vector<ApplicationMessage> answers = replies();
    ASSERT_EQ(answers.size(), 1u) << reportText();
    EXPECT_EQ(answers[0], (ApplicationMessage{ApplicationMessage::AlgorithmWarningDecision{5, true}}));
}

TEST_F(DuplicateReadyTest, AnotherServersHostKeyIsLeftUnansweredUntilTheWaitRunsOut)
{
    TerminalWindowController &controller =
        runFakeHelper({sendStep(hostKeyShowing(6, "SHA256:someOtherServer")), "reply", shellStarted});
    ASSERT_TRUE(
        app_test::waitUntil([&] { return controller.verificationPrompts().alert() != nullptr; }, 10s));
    const std::optional<std::string> failure = outcome(controller, false, app_test::turnOnce);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "Duplicate connection did not become ready: " +
                            controller.workspace().session().eventLog().text());
    EXPECT_NE(controller.verificationPrompts().alert(), nullptr);
    EXPECT_EQ(reportText().find("reply"), std::string::npos) << reportText();
}

TEST_F(DuplicateReadyTest, ASessionWithoutAChildRunsOutAtOnceWithItsEventLog)
{
    TerminalWindowController &controller =
        runFakeHelper({sendStep(HelperMessage::Event{"Connecting to 127.0.0.1"}), "exit:1"});
    app::TerminalSession &session = controller.workspace().session();
    ASSERT_TRUE(app_test::waitUntil([&] { return !session.hasChildProcess(); }, 10s));
    int pauses = 0;
    const app::WaitSleep counted = [&pauses](std::chrono::milliseconds step) {
        ++pauses;
        return app_test::turnOnce(step);
    };
    const std::optional<std::string> failure = outcome(controller, false, counted);
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "Duplicate connection did not become ready: " + session.eventLog().text());
    EXPECT_NE(failure->find("Connecting to 127.0.0.1"), std::string::npos);
    EXPECT_EQ(pauses, 0);
}

} // namespace
