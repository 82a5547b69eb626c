/*
 * Signature confirmation end to end: a key added with ssh-add -c to the private agent, signed
 * through it with ssh-keygen -Y sign while the test answers the sheet. "Allow Once" gives a
 * signature that ssh-keygen -Y verify accepts, "Deny" a refusal; while a question waits the
 * agent answers nothing else; a stop while another operation is busy only denies it; a lock,
 * and a removal that then does nothing, deny it first; a guardian killed meanwhile takes the
 * question with it. Each case ends as a quit does, and no folder may be left behind.
 */
#include "agent_test_support.h"

#include "../qt_application.h"

#include "app/agent/agent_confirmation.h"
#include "app/agent/managed_agent.h"
#include "app/process/child_process.h"
#include "app/window/sheets/prompt_sheet.h"

#include "kit/agent/agent_sentences.h"

#include "../../shared/run_command.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <csignal>

using namespace std::chrono_literals;

namespace {

using app::ManagedAgent;

class ConfirmationThroughTheGuardianTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    void SetUp() override
    {
        window.show();
        agent.confirmationWindow = [this] { return &window; };
        app::Task<> start = agent.start();
        ASSERT_TRUE(agent_test::finish(start));
        ASSERT_TRUE(agent.running()) << agent.message();
        folder = *agent.directory();
        ASSERT_EQ(test_support::run("ssh-keygen -q -t ed25519 -N '' -C signer -f '" + key().string() + "'"),
                  0);
        ASSERT_EQ(test_support::run("SSH_AUTH_SOCK='" + agent.socket()->string() + "' ssh-add -c '" +
                                    key().string() + "'"),
                  0);
        // Only the agent can sign from here on.
        std::filesystem::remove(key());
        kit_test::writeFile(data(), "signed text\n");
    }

    // The quit's teardown. A guardian still running empties and removes the folder as it ends,
    // after any confirmation; a killed guardian's folder went with the teardown its end caused.
    void TearDown() override
    {
        agent.shutdown();
        EXPECT_TRUE(app_test::waitUntil([&] { return !std::filesystem::exists(folder); }, 10s))
            << folder << " is left behind";
    }

    std::filesystem::path key() const { return files / "id_ed25519"; }
    std::filesystem::path data() const { return files / "data"; }

    // ssh-keygen -Y sign through the agent; it waits for the answer.
    app::ChildProcess sign() const
    {
        app::ChildCommand command;
        command.executable = "/usr/bin/ssh-keygen";
        command.arguments = {"-Y", "sign", "-n", "file", "-f", key().string() + ".pub", data().string()};
        command.environment = {"PATH=/usr/bin:/bin", "HOME=" + files.path().string(),
                               "SSH_AUTH_SOCK=" + agent.socket()->string()};
        return app::ChildProcess::start(command);
    }

    static std::optional<int> exitOf(app::ChildProcess &child)
    {
        std::optional<int> status;
        app_test::waitUntil([&] { return (status = child.poll()).has_value(); }, 30s);
        return status;
    }

    bool asked() const
    {
        return app_test::waitUntil(
            [&] {
                return agent.confirmation() && agent.confirmation()->sheet() &&
                       agent.confirmation()->sheet()->isVisible();
            },
            20s);
    }

    void answer(const char *title) const
    {
        for (QPushButton *button : agent.confirmation()->sheet()->buttons())
            if (button->text() == title)
                button->click();
    }

    kit_test::TemporaryFolder files;
    QWidget window;
    ManagedAgent agent{agent_test::builtHelperFolder};
    std::filesystem::path folder;
};

TEST_F(ConfirmationThroughTheGuardianTest, AllowOnceSignsAndDenyRefuses)
{
    app::ChildProcess allowed = sign();
    ASSERT_TRUE(asked());
    EXPECT_NE(agent.confirmation()->sheet()->accessory(), nullptr);
    answer("Allow Once");
    const std::optional<int> signedStatus = exitOf(allowed);
    ASSERT_TRUE(signedStatus);
    EXPECT_TRUE(app::ChildProcess::succeeded(*signedStatus));
    const std::string publicKey = kit_test::readFile(key().string() + ".pub");
    kit_test::writeFile(files / "allowed", "signer " + publicKey);
    EXPECT_EQ(test_support::run("ssh-keygen -Y verify -f '" + (files / "allowed").string() +
                                "' -I signer -n file -s '" + data().string() + ".sig' < '" + data().string() +
                                "'"),
              0);

    std::filesystem::remove(data().string() + ".sig");
    app::ChildProcess denied = sign();
    ASSERT_TRUE(asked());
    answer("Deny");
    const std::optional<int> deniedStatus = exitOf(denied);
    ASSERT_TRUE(deniedStatus);
    EXPECT_FALSE(app::ChildProcess::succeeded(*deniedStatus));
    EXPECT_FALSE(std::filesystem::exists(data().string() + ".sig"));
    // The guardian removed the request's files.
    EXPECT_TRUE(app_test::waitUntil(
        [&] { return std::distance(std::filesystem::directory_iterator(*agent.directory()), {}) == 1; }, 10s))
        << "only agent.sock is left";
}

TEST_F(ConfirmationThroughTheGuardianTest, WhileAQuestionWaitsTheAgentAnswersNothingElse)
{
    app::ChildProcess waiting = sign();
    ASSERT_TRUE(asked());
    // The agent is busy with the question: the list request runs into the socket's time-out.
    app::Task<> refresh = agent.refresh();
    ASSERT_TRUE(agent_test::finish(refresh));
    EXPECT_EQ(agent.message(), kit::agent_sentences::socketUnavailable);
    EXPECT_TRUE(agent.running());
    answer("Deny");
    ASSERT_TRUE(exitOf(waiting));
}

TEST_F(ConfirmationThroughTheGuardianTest, StopWhileBusyOnlyDeniesThePendingQuestion)
{
    app::ChildProcess waiting = sign();
    ASSERT_TRUE(asked());
    QPointer<app::PromptSheet> sheet = agent.confirmation()->sheet();
    agent.setBusy(true);
    app::Task<> stop = agent.stop();
    EXPECT_TRUE(stop.isReady());
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_TRUE(agent.running());
    EXPECT_FALSE(agent.stopping());
    const std::optional<int> status = exitOf(waiting);
    ASSERT_TRUE(status);
    EXPECT_FALSE(app::ChildProcess::succeeded(*status)) << "the question was denied";
    agent.setBusy(false);
}

TEST_F(ConfirmationThroughTheGuardianTest, ALockDeniesThePendingQuestionBeforeItsRequest)
{
    app::ChildProcess waiting = sign();
    ASSERT_TRUE(asked());
    // Sent while the question waited, the lock would meet an agent that answers nothing.
    agent.setLockPassword("lock phrase");
    agent.setLockConfirmation("lock phrase");
    app::Task<> lock = agent.changeLock();
    ASSERT_TRUE(agent_test::finish(lock));
    EXPECT_EQ(agent.message(), ManagedAgent::agentLockedMessage);
    EXPECT_TRUE(agent.locked());
    const std::optional<int> status = exitOf(waiting);
    ASSERT_TRUE(status);
    EXPECT_FALSE(app::ChildProcess::succeeded(*status)) << "the question was denied";
}

TEST_F(ConfirmationThroughTheGuardianTest, ARemovalThatDoesNothingStillDeniesTheQuestion)
{
    app::ChildProcess waiting = sign();
    ASSERT_TRUE(asked());
    agent.setMessage("earlier");
    app::Task<> remove = agent.remove(false); // nothing is selected
    EXPECT_TRUE(remove.isReady());
    EXPECT_EQ(agent.message(), "earlier");
    const std::optional<int> status = exitOf(waiting);
    ASSERT_TRUE(status);
    EXPECT_FALSE(app::ChildProcess::succeeded(*status));
}

TEST_F(ConfirmationThroughTheGuardianTest, AGuardianKilledDuringAQuestionEndsItsSheet)
{
    app::ChildProcess waiting = sign();
    ASSERT_TRUE(asked());
    QPointer<app::PromptSheet> sheet = agent.confirmation()->sheet();
    ::kill(agent.guardianPid(), SIGKILL);
    ASSERT_TRUE(app_test::waitUntil([&] { return !agent.running(); }, 10s));
    EXPECT_EQ(agent.message(), ManagedAgent::unexpectedStopMessage(9));
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    EXPECT_EQ(agent.confirmation(), nullptr);
    waiting.terminate(); // the signer is this test's to end
}

} // namespace
