/*
 * The agent window's snapshot previews: refused without an open gate and once a real guardian
 * runs, each state's fields, "stopped" with until-stop keys allowed, the expanded results, and the
 * window showing a preview.
 */
#include "agent_test_support.h"

#include "../qt_application.h"

#include "app/agent/managed_agent.h"
#include "app/agent/managed_agent_controller.h"
#include "app/agent/managed_agent_view.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>

namespace {

using app::ManagedAgent;
namespace fs = std::filesystem;

// The preview's refusal, and whether it left the agent as it was.
bool previewRefused(ManagedAgent &agent)
{
    const std::string message = agent.message();
    try {
        agent.preparePreview("running", true, true);
    } catch (const kit::ProfileError &error) {
        return error.what() == std::string(ManagedAgent::previewRefusedMessage) &&
               agent.message() == message && agent.identities().empty() && !agent.source() &&
               agent.loadResults().empty();
    }
    return false;
}

class ManagedAgentPreviewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    ManagedAgentPreviewTest()
    {
        agent.previewAllowed = [] { return true; };
    }

    ManagedAgent agent{agent_test::builtHelperFolder};
};

TEST_F(ManagedAgentPreviewTest, OnlyAnOpenGateMayPreview)
{
    struct Case {
        const char *name;
        std::function<bool()> gate;
        bool allowed;
    };
    const Case cases[] = {
        {"no gate", nullptr, false},
        {"a closed gate", [] { return false; }, false},
        {"an open gate", [] { return true; }, true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        ManagedAgent fresh{agent_test::builtHelperFolder};
        fresh.previewAllowed = row.gate;
        if (row.allowed) {
            EXPECT_NO_THROW(fresh.preparePreview("running", false, false));
            EXPECT_EQ(fresh.message(), ManagedAgent::previewMessage);
        } else {
            EXPECT_TRUE(previewRefused(fresh));
        }
    }
}

TEST_F(ManagedAgentPreviewTest, ARealAgentRefusesThePreviewAndStaysAsItWas)
{
    app::Task<> start = agent.start();
    ASSERT_TRUE(agent_test::finish(start));
    ASSERT_TRUE(agent.running()) << agent.message();
    const std::optional<kit::Uuid> generation = agent.processGeneration();
    EXPECT_TRUE(previewRefused(agent));
    EXPECT_TRUE(agent.running());
    EXPECT_FALSE(agent.locked());
    EXPECT_EQ(agent.processGeneration(), generation);
    agent.shutdown();
}

TEST_F(ManagedAgentPreviewTest, EachStateSetsItsFields)
{
    struct Case {
        const char *state;
        bool running, locked;
        std::size_t identities;
    };
    const Case cases[] = {
        {"running", true, false, 1},
        {"locked", true, true, 0},
        {"stopped", false, false, 0},
        {"something else", true, false, 0},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.state);
        agent.setBusy(true);
        agent.setSelection("earlier");
        agent.setKeyPassphrase("typed");
        agent.setLockPassword("typed");
        agent.setLockConfirmation("typed");
        agent.setLifetimeChoice(kit::AgentKeyLifetime::untilStop);
        agent.setAdditionalSources({"/keys/other.qkf"});
        const std::uint64_t revision = agent.identityRevision();

        agent.preparePreview(row.state, false, false);
        EXPECT_EQ(agent.running(), row.running);
        EXPECT_EQ(agent.locked(), row.locked);
        EXPECT_FALSE(agent.busy());
        EXPECT_FALSE(agent.allowKeysWithoutExpiry());
        EXPECT_FALSE(agent.allowsKeysUntilStop());
        EXPECT_EQ(agent.source(), fs::path("/tmp/disposable-preview.qkf"));
        EXPECT_TRUE(agent.additionalSources().empty());
        EXPECT_EQ(agent.lifetimeChoice(), kit::AgentKeyLifetime::custom);
        EXPECT_EQ(agent.lifetimeText(), "3600");
        EXPECT_EQ(agent.identities().size(), row.identities);
        EXPECT_EQ(agent.identityRevision(), revision + 1);
        EXPECT_EQ(agent.selection(), std::nullopt);
        EXPECT_TRUE(agent.keyPassphrase().empty());
        EXPECT_TRUE(agent.lockPassword().empty());
        EXPECT_TRUE(agent.lockConfirmation().empty());
        EXPECT_EQ(agent.message(), "Disposable UI preview. No agent process or key file is used.");
        EXPECT_TRUE(agent.loadResults().empty());
        EXPECT_FALSE(agent.showLoadResults());
        EXPECT_EQ(agent.guardianPid(), -1);
    }

    agent.preparePreview("running", false, false);
    const kit::AgentIdentity &identity = agent.identities().front();
    EXPECT_EQ(identity.algorithm(), "ssh-ed25519");
    EXPECT_EQ(identity.comment(), "Disposable UI preview");
    std::vector<std::uint8_t> blob{0, 0, 0, 11};
    for (char c : std::string("ssh-ed25519"))
        blob.push_back(std::uint8_t(c));
    blob.insert(blob.end(), {0, 0, 0, 32});
    blob.insert(blob.end(), 32, 0x2A);
    EXPECT_EQ(identity.blob(), blob);
}

TEST_F(ManagedAgentPreviewTest, UntilStopAndExpandedResults)
{
    agent.preparePreview("stopped", true, false);
    EXPECT_TRUE(agent.allowKeysWithoutExpiry());
    EXPECT_FALSE(agent.allowsKeysUntilStop());
    agent.preparePreview("running", true, false);
    EXPECT_TRUE(agent.allowsKeysUntilStop());

    agent.preparePreview("running", false, true);
    ASSERT_EQ(agent.loadResults().size(), 2u);
    const std::vector<fs::path> expected = {"/tmp/disposable-preview.qkf", "/tmp/second-preview.qkf"};
    EXPECT_EQ(agent.sources(), expected);
    for (std::size_t index = 0; index < 2; ++index) {
        const app::AgentKeyLoadResult &result = agent.loadResults()[index];
        EXPECT_EQ(result.source, expected[index]);
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(result.detail, "Loaded");
    }
    EXPECT_NE(agent.loadResults()[0].id, agent.loadResults()[1].id);
    EXPECT_TRUE(agent.showLoadResults());

    // The window shows the preview as it would a real agent.
    app::ManagedAgentController controller(agent);
    controller.window().show();
    app_test::drainEventQueue();
    const app::ManagedAgentView::Controls &c = controller.view().controls();
    EXPECT_EQ(c.status->text(), "Running");
    EXPECT_EQ(c.identities->rowCount(), 1);
    EXPECT_TRUE(c.results->isVisible());
    EXPECT_EQ(c.resultsToggle->text(), "Per-file results (2 attempted)");
    EXPECT_TRUE(c.resultLines->isVisible());

    agent.preparePreview("locked", false, false);
    EXPECT_TRUE(agent.loadResults().empty());
    EXPECT_FALSE(agent.showLoadResults());
    EXPECT_EQ(c.status->text(), "Locked");
    EXPECT_FALSE(c.results->isVisible());
}

} // namespace
