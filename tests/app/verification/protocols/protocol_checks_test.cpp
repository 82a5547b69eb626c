/*
 * The protocol check group in the check-group harness: its seven sentences in order, all
 * holding, against the real serial helper on a missing device; Default Settings as they were and
 * no session running afterwards.
 */
#include "app/verification/core/suite_entries.h"

#include "../defaultselftest/check_group_harness.h"

#include "app/application/app_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Default Settings as every new configuration starts from them; each read gets a new id.
kit::ConnectionProfile defaultsOf(const app::AppModel &model)
{
    kit::ConnectionProfile defaults = model.defaultSettings();
    defaults.id = kit::Uuid();
    return defaults;
}

TEST(ProtocolChecks, SevenChecksHoldInOrderAndLeaveDefaultSettingsAlone)
{
    std::optional<kit::ConnectionProfile> defaultsBefore;
    std::optional<kit::ConnectionProfile> defaultsAfter;
    const app_test::CheckGroupLeftovers result = app_test::runCheckGroupCountingLeftovers(
        [&](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            defaultsBefore = defaultsOf(model);
            co_await app::verification::protocolChecks(model, check);
            defaultsAfter = defaultsOf(model);
        });
    app_test::expectGroupPasses(result.report);
    const std::vector<std::string> expected{
        "serial framing and exact requested baud survive Save/Load/reload",
        "serial framing survives portable session archives",
        "Restart retains original serial framing despite draft edits",
        "SSH protocol and default port survive Save/Load/reload",
        "Raw protocol and default port survive Save/Load/reload",
        "Telnet protocol and default port survive Save/Load/reload",
        "Rlogin protocol and default port survive Save/Load/reload",
    };
    EXPECT_EQ(result.report.passes, expected);
    ASSERT_TRUE(defaultsBefore);
    EXPECT_EQ(defaultsAfter, defaultsBefore);
    EXPECT_EQ(result.running, 0u);
}

} // namespace
