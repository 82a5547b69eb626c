/*
 * The shared enumerations and the model error: raw values, ports, helper arguments, case order,
 * the agent source, and ProfileError's description.
 */
#include "kit/records/agent_source.h"
#include "kit/base/profile_error.h"
#include "kit/base/shared_enums.h"

#include <gtest/gtest.h>

using namespace kit;

TEST(SharedEnums, ConnectionKindTable)
{
    struct Row {
        ConnectionKind kind;
        const char *raw;
        std::int64_t defaultPort, startingPort;
        bool plaintext;
        const char *argument;
    };
    const Row rows[] = {
        {ConnectionKind::ssh, "SSH", 22, 22, false, "-ssh"},
        {ConnectionKind::serial, "Serial", 0, 22, false, "-serial"},
        {ConnectionKind::raw, "Raw", 23, 23, true, "-raw"},
        {ConnectionKind::telnet, "Telnet", 23, 23, true, "-telnet"},
        {ConnectionKind::rlogin, "Rlogin", 513, 513, true, "-rlogin"},
    };
    auto cases = allCases<ConnectionKind>();
    ASSERT_EQ(cases.size(), std::size(rows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto &r = rows[i];
        EXPECT_EQ(cases[i], r.kind);
        EXPECT_EQ(rawValue(r.kind), r.raw);
        EXPECT_EQ(defaultPort(r.kind), r.defaultPort);
        EXPECT_EQ(startingPort(r.kind), r.startingPort);
        EXPECT_EQ(isPlaintext(r.kind), r.plaintext);
        EXPECT_EQ(argument(r.kind), r.argument);
        EXPECT_EQ(enumFromRaw<ConnectionKind>(std::string_view(r.raw)), r.kind);
    }
    EXPECT_EQ(enumFromRaw<ConnectionKind>(std::string_view("ssh")), std::nullopt);
}

TEST(SharedEnums, CloseOnExitAndAddressFamily)
{
    EXPECT_EQ(allCases<CloseOnExit>(),
              (std::array{CloseOnExit::always, CloseOnExit::never, CloseOnExit::clean}));
    EXPECT_EQ(rawValue(CloseOnExit::clean), "Only on clean exit");
    EXPECT_EQ(allCases<AddressFamily>(),
              (std::array{AddressFamily::backendDefault, AddressFamily::ipv4, AddressFamily::ipv6}));
    EXPECT_EQ(rawValue(AddressFamily::backendDefault), "Backend default");
    EXPECT_EQ(argument(AddressFamily::backendDefault), std::nullopt);
    EXPECT_EQ(argument(AddressFamily::ipv4), "-4");
    EXPECT_EQ(argument(AddressFamily::ipv6), "-6");
    EXPECT_EQ(enumFromRaw<AddressFamily>(std::string_view("IPv5")), std::nullopt);
}

TEST(SharedEnums, AgentSourceStoresItsRawValueNotItsDisplayName)
{
    EXPECT_EQ(allCases<AgentSource>(), (std::array{AgentSource::environment, AgentSource::tidewell}));
    EXPECT_EQ(rawValue(AgentSource::tidewell), "Tidewell agent");
    EXPECT_EQ(displayName(AgentSource::tidewell), "Kestrune agent");
    EXPECT_EQ(displayName(AgentSource::environment), "Environment agent");
    EXPECT_EQ(enumFromRaw<AgentSource>(std::string_view("Tidewell agent")), AgentSource::tidewell);
    EXPECT_EQ(enumFromRaw<AgentSource>(std::string_view("tidewell agent")), std::nullopt);
    EXPECT_EQ(enumFromRaw<AgentSource>(std::string_view("Kestrune agent")), std::nullopt);
}

TEST(SharedEnums, ProfileErrorDescriptionIsTheSentenceAlone)
{
    ProfileError e("Choose a port from 1 to 65535.");
    EXPECT_EQ(e.message(), "Choose a port from 1 to 65535.");
    EXPECT_EQ(e.errorDescription(), e.message());
    EXPECT_STREQ(e.what(), "Choose a port from 1 to 65535.");
}
