/*
 * One transfer's launch and finish wait, against the python3 fake helper on a real event
 * channel: a session without a child returns at once with only the settle; a host-key sheet is
 * answered at the configured button and an authentication sheet with the chosen reply, as the
 * helper reads them, and fields the sheet left filled are thrown when asked; a condition that
 * holds ends the wait early; the time-out's sentence with its detail, and the stop before it; a
 * session re-read each round; and a launch that fails with its own sentence or the model's.
 */
#include "app/verification/transfers/transfer_runs.h"

#include "../../model/fake_helper.h"
#include "../wait_test_support.h"

#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/window/sheets/authentication_prompt_presenter.h"

#include "kit/transfer/file_transfer_request.h"

#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using app::TerminalWindowController;
using app::verification::AuthenticationReply;
using app::verification::eventLogText;
using app::verification::terminalText;
using app::verification::TimeoutDetail;
using app::verification::TransferWait;
using app::verification::waitForTransferEnd;
using app_test::sendStep;
using kit::ApplicationMessage;

// A wait with the sentence "Did not finish: " that records its pauses as it takes them.
struct RecordedWait {
    TransferWait wait;
    std::vector<std::chrono::milliseconds> pauses;
    std::function<void()> atPause;

    RecordedWait() { wait.timeout = "Did not finish: "; }

    std::optional<std::string> run(TerminalWindowController &controller)
    {
        return app_test::thrownSentence(
            waitForTransferEnd(controller, wait, [this](std::chrono::milliseconds pause) {
                pauses.push_back(pause);
                if (atPause)
                    atPause();
                return app::sleepFor(pause);
            }));
    }
};

std::string answerText(const common::SecretBytes &answer)
{
    return std::string(answer.begin(), answer.end());
}

using TransferWaitTest = app_test::FakeHelperWindowTest;

TEST_F(TransferWaitTest, ASessionWithoutAChildCostsOnlyTheSettle)
{
    TerminalWindowController &controller =
        open(std::make_unique<app::TerminalSession>(kit::TerminalOptions{}));
    for (const auto settle : {100ms, 0ms}) {
        RecordedWait recorded;
        recorded.wait.settle = settle;
        EXPECT_EQ(recorded.run(controller), std::nullopt);
        EXPECT_EQ(recorded.pauses,
                  settle.count() ? std::vector{settle} : std::vector<std::chrono::milliseconds>{});
    }
}

TEST_F(TransferWaitTest, AHostKeySheetIsAnsweredAtTheConfiguredButton)
{
    const struct {
        std::size_t button;
        kit::SSHHostKeyDecision decision;
    } cases[] = {
        {app::verification::connectOnceButton, kit::SSHHostKeyDecision::connectOnce},
        {app::verification::cancelButton, kit::SSHHostKeyDecision::cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        std::filesystem::remove(report());
        TerminalWindowController &controller =
            runFakeHelper({sendStep(app_test::hostKeyRequest(7)), "reply", "exit:0"});
        RecordedWait recorded;
        recorded.wait.verificationButton = c.button;
        EXPECT_EQ(recorded.run(controller), std::nullopt);
        EXPECT_FALSE(controller.workspace().session().hasChildProcess());
        EXPECT_EQ(recorded.pauses.back(), 100ms) << "the settle comes last";
        EXPECT_EQ(replies(),
                  (std::vector<ApplicationMessage>{{ApplicationMessage::HostKeyDecision{7, c.decision}}}))
            << reportText();
    }
}

TEST_F(TransferWaitTest, AnAuthenticationSheetGetsTheChosenReply)
{
    kit::SSHAuthenticationRequest twoPrompts = app_test::authenticationRequest(4);
    twoPrompts.toServer = true;
    twoPrompts.prompts = {{"Login: ", true}, {"Password: ", false}};
    const auto typed =
        [](const kit::SSHAuthenticationRequest *pending) -> std::optional<AuthenticationReply> {
        if (!pending || !pending->toServer)
            return std::nullopt;
        return AuthenticationReply{"test", 0};
    };
    const struct {
        const char *name;
        app::verification::AuthenticationAnswer answer;
        std::optional<std::vector<std::string>> answers; // none: cancelled
    } cases[] = {
        {"emptied, then continued", app::verification::continueEmpty(), std::vector<std::string>{"", ""}},
        {"typed into every field", typed, std::vector<std::string>{"test", "test"}},
        {"cancelled",
         [](auto) {
             return AuthenticationReply{std::nullopt, 1};
         },
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(report());
        TerminalWindowController &controller = runFakeHelper({sendStep(twoPrompts), "reply", "exit:0"});
        RecordedWait recorded;
        recorded.wait.authentication = c.answer;
        EXPECT_EQ(recorded.run(controller), std::nullopt);
        const std::vector<ApplicationMessage> messages = replies();
        ASSERT_EQ(messages.size(), 1u) << reportText();
        const auto &answered = std::get<ApplicationMessage::AuthenticationAnswers>(messages[0].value);
        EXPECT_EQ(answered.id, 4u);
        ASSERT_EQ(answered.answers.has_value(), c.answers.has_value());
        if (!c.answers)
            continue;
        std::vector<std::string> texts;
        for (const common::SecretBytes &answer : *answered.answers)
            texts.push_back(answerText(answer));
        EXPECT_EQ(texts, *c.answers);
    }
}

TEST_F(TransferWaitTest, FieldsLeftFilledAfterThePressAreThrownWhenTheWaitChecksThem)
{
    kit::SSHAuthenticationRequest onePrompt = app_test::authenticationRequest(5);
    onePrompt.prompts = {{"Password: ", false}};
    const struct {
        const char *name;
        bool refill; // a field that fills itself again once emptied, as a sheet that kept it would
        std::string sentence;
        std::optional<std::string> expected;
    } cases[] = {
        {"emptied by the sheet", false, "Fields kept", std::nullopt},
        {"kept, checked", true, "Fields kept", "Fields kept"},
        {"kept, unchecked", true, "", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(report());
        TerminalWindowController &controller = runFakeHelper({sendStep(onePrompt), "reply", "exit:0"});
        RecordedWait recorded;
        recorded.wait.fieldsLeftFilled = c.sentence;
        recorded.wait.authentication = [&](const kit::SSHAuthenticationRequest *) {
            for (const QPointer<QLineEdit> &field : controller.authenticationPrompts().fields())
                if (c.refill)
                    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString &text) {
                        if (text.isEmpty())
                            field->setText("typed");
                    });
            return std::optional(AuthenticationReply{"typed", app::verification::continueButton});
        };
        EXPECT_EQ(recorded.run(controller), c.expected);
        controller.workspace().session().stop();
    }
}

TEST_F(TransferWaitTest, UntilEndsTheWaitInTheRoundItHoldsWithTheChildStillThere)
{
    TerminalWindowController &controller = runFakeHelper({"print:STILL_COPYING"});
    int tests = 0;
    RecordedWait recorded;
    recorded.wait.rounds = {50, 20ms};
    recorded.wait.until = [&] { return ++tests == 3; };
    EXPECT_EQ(recorded.run(controller), std::nullopt);
    EXPECT_EQ(tests, 3);
    EXPECT_EQ(recorded.pauses, (std::vector<std::chrono::milliseconds>{20ms, 20ms, 100ms}))
        << "no pause in the round it held, then the settle";
    EXPECT_TRUE(controller.workspace().session().hasChildProcess());
    controller.workspace().session().stop();
}

TEST_F(TransferWaitTest, ATimeOutCarriesItsDetailAndStopsTheSessionWhenAsked)
{
    const struct {
        TimeoutDetail detail;
        bool stop;
    } cases[] = {{TimeoutDetail::none, false},
                 {TimeoutDetail::eventLog, true},
                 {TimeoutDetail::terminalText, false},
                 {TimeoutDetail::eventLogAndText, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.detail));
        TerminalWindowController &controller = runFakeHelper({"print:STILL_COPYING"});
        app::TerminalSession &session = controller.workspace().session();
        ASSERT_TRUE(app_test::waitUntil(
            [&] { return terminalText(controller).find("STILL_COPYING") != std::string::npos; }, 10s));
        RecordedWait recorded;
        recorded.wait.rounds = {5, 20ms};
        recorded.wait.detail = c.detail;
        recorded.wait.stopOnTimeout = c.stop;
        const std::string log = eventLogText(controller);
        const std::string text = terminalText(controller);
        const std::optional<std::string> failure = recorded.run(controller);
        const std::string detail = c.detail == TimeoutDetail::eventLog          ? log
                                   : c.detail == TimeoutDetail::terminalText    ? text
                                   : c.detail == TimeoutDetail::eventLogAndText ? log + " " + text
                                                                                : "";
        EXPECT_EQ(failure, "Did not finish: " + detail);
        EXPECT_EQ(recorded.pauses, std::vector<std::chrono::milliseconds>(5, 20ms)) << "no settle";
        EXPECT_EQ(session.isRunning(), !c.stop);
        EXPECT_EQ(app_test::logged(session, "Disconnect requested"), c.stop);
        session.stop();
    }
}

TEST_F(TransferWaitTest, ARereadSessionIsTheOneTheWindowHoldsNow)
{
    for (const bool reread : {false, true}) {
        SCOPED_TRACE(reread);
        TerminalWindowController &controller = runFakeHelper({"print:RUNNING"});
        std::unique_ptr<app::TerminalSession> replaced;
        RecordedWait recorded;
        recorded.wait.rounds = {5, 20ms};
        recorded.wait.rereadSession = reread;
        // A restart's session, without a child, takes the running one's place at the first pause.
        recorded.atPause = [&] {
            if (!replaced)
                replaced = controller.workspace().replaceSession(
                    std::make_unique<app::TerminalSession>(kit::TerminalOptions{}));
        };
        EXPECT_EQ(recorded.run(controller).has_value(), !reread);
        replaced->stop();
    }
}

TEST(TransferText, CountsEachAppearanceOnceWithoutOverlapping)
{
    const struct {
        std::string_view text, part;
        std::size_t count;
    } cases[] = {
        {"could not start: a\r\ncould not start: b", "could not start:", 2},
        {"aaaa", "aa", 2},
        {"aaa", "aa", 1},
        {"none here", "could not start:", 0},
        {"anything", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.part));
        EXPECT_EQ(app::verification::countText(c.text, c.part), c.count);
        EXPECT_EQ(app::verification::containsText(c.text, c.part), c.count > 0 || c.part.empty());
    }
}

class ScenarioLaunchTest : public app_test::LaunchTest {
protected:
    kit::FileTransferRequest upload(const std::filesystem::path &source) const
    {
        return kit::FileTransferRequest(app_test::sshProfile("files", "files.example"),
                                        kit::TransferDirection::upload, source, "/srv/in.bin");
    }

    app_test::FakeHelper copyHelper{environment.root(), "vosk"};
    kit_test::TemporaryFolder files;
};

TEST_F(ScenarioLaunchTest, AnswersTheNewWindowOrFailsWithItsOwnSentenceOrTheModels)
{
    kit_test::writeFile(files / "in.bin", "bytes");
    TerminalWindowController &window =
        app::verification::launchTransfer(*model, upload(files / "in.bin"), "unused");
    EXPECT_EQ(&window, model->terminalController());
    ASSERT_TRUE(ended(window.workspace().session()));

    const auto failure = [&](bool preferModel) {
        try {
            app::verification::launchTransfer(*model, upload(files / "absent.bin"), "Did not start",
                                              preferModel);
        } catch (const kit::ProfileError &error) {
            return error.message();
        }
        return std::string("started");
    };
    EXPECT_EQ(failure(false), "Did not start");
    ASSERT_TRUE(model->connectionError());
    EXPECT_EQ(failure(true), *model->connectionError());
    EXPECT_EQ(model->terminalWindows().size(), 1u);
}

} // namespace
