/*
 * AgentKeyLifetime: its table, the fixed choices, the custom text read as a signed decimal, and
 * the 1-86400 range that the agent protocol applies to every lifetime.
 */
#include "kit/agent/agent_key_lifetime.h"
#include "kit/agent/agent_protocol.h"
#include "kit/agent/agent_sentences.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>
#include <limits>

using kit::AgentKeyLifetime;
using kit_test::profileErrorOf;

namespace {

const std::string ok = "(no error)";

} // namespace

TEST(AgentKeyLifetime, TableAndSeconds)
{
    EXPECT_EQ(kit::allCases<AgentKeyLifetime>(),
              (std::array{AgentKeyLifetime::oneHour, AgentKeyLifetime::eightHours, AgentKeyLifetime::oneDay,
                          AgentKeyLifetime::custom, AgentKeyLifetime::untilStop}));
    EXPECT_EQ(kit::enumFromRaw<AgentKeyLifetime>(std::string_view("Until Agent Stops")),
              AgentKeyLifetime::untilStop);
    EXPECT_EQ(kit::enumFromRaw<AgentKeyLifetime>(std::string_view("24 hours")), AgentKeyLifetime::oneDay);
    EXPECT_EQ(kit::enumFromRaw<AgentKeyLifetime>(std::string_view("custom")), std::nullopt);
    // Fixed choices ignore the text, even one the custom choice refuses.
    EXPECT_EQ(kit::seconds(AgentKeyLifetime::oneHour, "junk"), 3600);
    EXPECT_EQ(kit::seconds(AgentKeyLifetime::eightHours, ""), 28800);
    EXPECT_EQ(kit::seconds(AgentKeyLifetime::oneDay, "5"), 86400);
    EXPECT_EQ(kit::seconds(AgentKeyLifetime::untilStop, "90"), std::nullopt);
}

TEST(AgentKeyLifetime, CustomText)
{
    struct Case {
        const char *text;
        std::optional<std::int64_t> seconds; // none: refused
    } cases[] = {
        {"90", 90},
        {"+90", 90},
        {"0090", 90},
        {"1", 1},
        {"86400", 86400},
        {"0", std::nullopt},
        {"-0", std::nullopt},
        {"-5", std::nullopt},
        {"86401", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {" 90", std::nullopt},
        {"90 ", std::nullopt},
        {"1e3", std::nullopt},
        {"9,0", std::nullopt},
        {"++90", std::nullopt},
        {"\u0669\u0660", std::nullopt}, // Arabic-Indic digits
        {"9223372036854775808", std::nullopt}, // 2^63
        {"-9223372036854775808", std::nullopt}, // the smallest signed value
        {"99999999999999999999999", std::nullopt}, // past 64 bits
    };
    for (const Case &c : cases) {
        std::optional<std::int64_t> got;
        std::string error = profileErrorOf([&] { got = kit::seconds(AgentKeyLifetime::custom, c.text); });
        if (c.seconds) {
            EXPECT_EQ(error, ok) << c.text;
            EXPECT_EQ(got, c.seconds) << c.text;
        } else {
            EXPECT_EQ(error, kit::agent_sentences::keyLifetime) << c.text;
        }
    }
}

TEST(AgentKeyLifetime, ValidateLifetimeRange)
{
    for (std::int64_t good : {1, 3600, 86400})
        EXPECT_EQ(profileErrorOf([&] { kit::AgentProtocol::validateLifetime(good); }), ok) << good;
    for (std::int64_t bad :
         {std::int64_t(0), std::int64_t(-1), std::int64_t(86401), std::numeric_limits<std::int64_t>::min()})
        EXPECT_EQ(profileErrorOf([&] { kit::AgentProtocol::validateLifetime(bad); }),
                  kit::agent_sentences::keyLifetime)
            << bad;
}
