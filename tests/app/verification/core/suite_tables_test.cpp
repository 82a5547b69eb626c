/*
 * The two suite tables as data: their counts and distinct keys, exact matching with the
 * defaults as fallback, the fixed arguments, the shared targets' mode flags, and the keys that
 * stay unbuilt.
 */
#include "app/verification/core/selftest_suites.h"
#include "app/verification/core/snapshot_modes.h"
#include "app/verification/core/snapshot_suites.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <stdexcept>

namespace {

using namespace app::verification;

TEST(SelftestSuites, FortyFourDistinctKeys)
{
    std::set<std::string_view> keys;
    for (const SelftestSuite &suite : selftestSuites())
        keys.insert(suite.key);
    EXPECT_EQ(selftestSuites().size(), 44u);
    EXPECT_EQ(keys.size(), 44u);
    EXPECT_EQ(selftestSuites().front().key, "updates");
}

TEST(SelftestSuites, ExactKeysOnlyElseTheDefaultSelftest)
{
    EXPECT_EQ(selftestSuiteFor(std::string("updates")).suite, "updateIsolationSelftest");
    EXPECT_EQ(selftestSuiteFor(std::string("printing")).suite, "printingSelftest");
    for (const std::optional<std::string> &value :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("Updates"),
          std::optional<std::string>("updates "), std::optional<std::string>(" updates"),
          std::optional<std::string>("control-event"), std::optional<std::string>("update")})
        EXPECT_EQ(&selftestSuiteFor(value), &defaultSelftest()) << value.value_or("(absent)");
}

TEST(SelftestSuites, SharedSuitesTakeTheirModeFromTheFixedArgument)
{
    const struct {
        const char *key;
        const char *suite;
        const char *argument;
        bool value;
    } cases[] = {
        {"application-resize", "applicationResizeSelftest", "pixels", false},
        {"application-pixel-resize", "applicationResizeSelftest", "pixels", true},
        {"network-loss", "networkLossSelftest", "stall", false},
        {"network-stall", "networkLossSelftest", "stall", true},
        {"clipboard-shortcuts", "clipboardShortcutChecks", "insertMode", false},
        {"insert-shortcuts", "clipboardShortcutChecks", "insertMode", true},
    };
    for (const auto &c : cases) {
        const SelftestSuite &suite = selftestSuiteFor(std::string(c.key));
        EXPECT_EQ(suite.suite, c.suite) << c.key;
        ASSERT_TRUE(suite.argument) << c.key;
        EXPECT_EQ(suite.argument->name, c.argument) << c.key;
        EXPECT_EQ(suite.argument->value, c.value) << c.key;
    }
    EXPECT_FALSE(selftestSuiteFor(std::string("printing")).argument);
}

TEST(SnapshotTests, HundredFortyTestsOverHundredFortyNineKeysAndHundredTwentyTargets)
{
    std::set<std::string_view> keys, targets;
    std::size_t keyCount = 0, multiKeyTests = 0;
    for (const SnapshotTest &test : snapshotTests()) {
        ASSERT_FALSE(test.keys.empty());
        multiKeyTests += test.keys.size() > 1;
        for (const std::string_view key : test.keys) {
            ++keyCount;
            keys.insert(key);
            // Lower-case ASCII words and digits joined by hyphens.
            EXPECT_FALSE(key.empty() || key.front() == '-' || key.back() == '-' ||
                         key.find("--") != std::string_view::npos)
                << key;
            for (const char c : key)
                EXPECT_TRUE(std::islower(static_cast<unsigned char>(c)) ||
                            std::isdigit(static_cast<unsigned char>(c)) || c == '-')
                    << key;
        }
        targets.insert(test.target);
    }
    EXPECT_EQ(snapshotTests().size(), 140u);
    EXPECT_EQ(keyCount, 149u);
    EXPECT_EQ(keys.size(), 149u);
    EXPECT_EQ(targets.size(), 120u);
    EXPECT_EQ(multiKeyTests, 4u);
    EXPECT_EQ(snapshotTests().front().keys.front(), "updates");
}

TEST(SnapshotTests, UnknownOrInexactValuesReachTheGallery)
{
    for (const std::optional<std::string> &value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("no-such-suite"), std::optional<std::string>("Branding"),
          std::optional<std::string>("branding "), std::optional<std::string>("windows-cipher-order-layout"),
          std::optional<std::string>("kex-order-visual-extra"), std::optional<std::string>("transfers-")})
        EXPECT_EQ(&snapshotTestFor(value), &settingsGallery()) << value.value_or("(absent)");
}

TEST(SnapshotTests, KeysReachTheirTargetsWithTheFixedArguments)
{
    const struct {
        const char *key;
        const char *target;
        std::optional<bool> argument;
    } cases[] = {
        {"updates", "updatesSnapshots", std::nullopt},
        {"kex-order-visual", "kexOrderSnapshots", std::nullopt},
        {"transfers-ui", "transferSnapshots", std::nullopt},
        {"windows-ssh2-des-layout", "ssh2DESSnapshots", std::nullopt},
        {"windows-cipher-order-layout-remaining", "windowsCipherOrderSnapshots", std::nullopt},
        {"left-scrollbar-ui", "leftScrollbarSnapshots", true},
        {"left-scrollbar-terminal-ui", "leftScrollbarSnapshots", false},
        {"clipboard-shortcuts", "clipboardShortcutChecks", false},
        {"insert-shortcuts", "clipboardShortcutChecks", true},
    };
    for (const auto &c : cases) {
        const SnapshotTest &test = snapshotTestFor(std::string(c.key));
        EXPECT_EQ(test.target, c.target) << c.key;
        EXPECT_EQ(test.argument ? std::optional<bool>(test.argument->value) : std::nullopt, c.argument)
            << c.key;
    }
}

TEST(SnapshotModes, FlagsFollowTheKeyThatSelectedTheTarget)
{
    const struct {
        const char *target;
        const char *flag;
        const char *value;
        bool set;
    } cases[] = {
        {"kexOrderSnapshots", "full", "kex-order-visual", false},
        {"kexOrderSnapshots", "layout", "kex-order-visual", false},
        {"kexOrderSnapshots", "full", "kex-order", true},
        {"kexOrderSnapshots", "layout", "kex-order-layout", true},
        {"transferSnapshots", "full", "transfers-ui", false},
        {"transferSnapshots", "authentication", "transfers-ui", false},
        {"transferSnapshots", "authentication", "transfers-auth", true},
        {"preferKnownHostKeysSnapshots", "layoutOnly", "windows-prefer-known-layout", true},
        {"preferKnownHostKeysSnapshots", "windows", "windows-prefer-known-layout", true},
        {"preferKnownHostKeysSnapshots", "windows", "prefer-known-layout", false},
        {"cipherOrderSnapshots", "layout", "cipher-order-layout-remaining", true},
        {"cipherOrderSnapshots", "full", "cipher-order-layout", false},
        {"windowsCipherOrderSnapshots", "layout", "windows-cipher-order-layout-remaining", true},
        {"windowsCipherOrderSnapshots", "layoutRemaining", "windows-cipher-order-remaining", false},
        {"agentForwardingSnapshots", "layoutOnly", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(snapshotModeFlag(c.target, c.flag, c.value), c.set)
            << c.target << " " << c.flag << " " << c.value;
    EXPECT_THROW(snapshotModeFlag("kexOrderSnapshots", "visual", "kex-order-visual"), std::logic_error);
}

TEST(SuiteTables, ManagedAgentAndSshAuthenticationKeysStayUnbuilt)
{
    for (const char *key : {"agent-quit", "ssh-failures"}) {
        const SelftestSuite &suite = selftestSuiteFor(std::string(key));
        EXPECT_EQ(suite.key, key);
        EXPECT_FALSE(suite.run) << key;
    }
    for (const char *key :
         {"managed-agent", "managed-agent-ui", "managed-agent-layout", "public-export", "qkf-versions",
          "rsa-strength", "ssh-failures", "ssh-session", "user-certificate"}) {
        const SnapshotTest &test = snapshotTestFor(std::string(key));
        ASSERT_NE(&test, &settingsGallery()) << key;
        EXPECT_FALSE(test.run) << key;
    }
}

} // namespace
