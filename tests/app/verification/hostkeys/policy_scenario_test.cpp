/*
 * The modes of the two policy scenarios: each key of a scenario sets exactly its own flags, and
 * only the "-layout" suffix and the scenario's Windows prefix decide them.
 */
#include "app/verification/hostkeys/policy_scenario.h"
#include "app/verification/hostkeys/prefer_known_frame.h"
#include "app/verification/hostkeys/single_des_frame.h"

#include "../../model/fake_helper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace app::verification;

TEST(PolicyScenario, OnlyTheSuffixAndTheWindowsPrefixDecideTheMode)
{
    const struct {
        const char *target;
        std::optional<std::string> value; // none: unset
        bool layoutOnly, windows;
    } cases[] = {
        {preferKnownTarget, "prefer-known", false, false},
        {preferKnownTarget, "prefer-known-layout", true, false},
        {preferKnownTarget, "windows-prefer-known", false, true},
        {preferKnownTarget, "windows-prefer-known-layout", true, true},
        {preferKnownTarget, "prefer-known-layout ", false, false},
        {preferKnownTarget, "Windows-prefer-known", false, false},
        {preferKnownTarget, std::nullopt, false, false},
        {singleDESTarget, "ssh2-des", false, false},
        {singleDESTarget, "ssh2-des-layout", true, false},
        {singleDESTarget, "windows-ssh2-des", false, true},
        {singleDESTarget, "windows-ssh2-des-layout", true, true},
        {singleDESTarget, "windows-prefer-known", false, false},
        {singleDESTarget, std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.value.value_or("unset"));
        const app_test::ScopedVariable suite("APP_SNAPSHOT_SUITE", c.value);
        const PolicyModes modes = policyModes(c.target);
        EXPECT_EQ(modes.layoutOnly, c.layoutOnly);
        EXPECT_EQ(modes.windows, c.windows);
    }
}

} // namespace
