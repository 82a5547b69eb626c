/*
 * The agent preview's gate: open for the four agent preview suites with APP_STORE under the
 * temporary root, closed for every other suite, an absent variable or a store elsewhere, and
 * read again at each call.
 */
#include "../../model/fake_helper.h"

#include "app/verification/core/agent_preview_gate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using app::verification::agentPreviewAllowed;
using app_test::ScopedVariable;

constexpr char isolatedStore[] = "/tmp/kestrune-preview-store";

TEST(AgentPreviewGate, OpenOnlyInAnIsolatedAgentSnapshotRun)
{
    struct Case {
        std::optional<std::string> suite, store;
        bool allowed;
    };
    const Case cases[] = {
        {std::nullopt, isolatedStore, false},
        {"", isolatedStore, false},
        {"managed-agent", isolatedStore, false},
        {"configuration-layout", isolatedStore, false},
        {"managed-agent-ui", isolatedStore, true},
        {"managed-agent-layout", isolatedStore, true},
        {"agent-lifetime", isolatedStore, true},
        {"agent-until-stop", isolatedStore, true},
        {"managed-agent-ui", std::nullopt, false},
        {"managed-agent-ui", "/private/tmp/kestrune-preview-store", false},
        {"managed-agent-ui", "/var/tmp/kestrune-preview-store", false},
        {"managed-agent-ui", "/tmpfolder/store", false},
        {"managed-agent-ui", "tmp/store", false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.suite.value_or("(absent)") + " " + row.store.value_or("(absent)"));
        ScopedVariable suite("APP_SNAPSHOT_SUITE", row.suite);
        ScopedVariable store("APP_STORE", row.store);
        EXPECT_EQ(agentPreviewAllowed(), row.allowed);
    }
}

TEST(AgentPreviewGate, ReadsTheEnvironmentAtEachCall)
{
    ScopedVariable store("APP_STORE", isolatedStore);
    ScopedVariable noSuite("APP_SNAPSHOT_SUITE", std::nullopt);
    EXPECT_FALSE(agentPreviewAllowed());
    {
        ScopedVariable suite("APP_SNAPSHOT_SUITE", "agent-lifetime");
        EXPECT_TRUE(agentPreviewAllowed());
    }
    EXPECT_FALSE(agentPreviewAllowed());
}

} // namespace
