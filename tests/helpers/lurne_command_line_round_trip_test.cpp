/*
 * The SFTP console's command line both ways: what kit writes for a profile
 * (ConnectionProfile::sftpConsoleArguments) read back by the helper's own parser, compared with
 * the profile field by field, for profiles that give every switch the console reads.
 */
#include "support/command_line_round_trip.h"

#include "../shared/profile_options_support.h"

#include <gtest/gtest.h>

namespace {

using kit::ConnectionOptions;
using kit::ConnectionProfile;
using kit_test::pin;
using kit_test::withOptions;

ConnectionProfile server(std::string host, std::string user = "", std::string key = "")
{
    return ConnectionProfile("files", kit::ConnectionKind::ssh, std::move(host), 2022, std::move(user),
                             std::move(key), 9600);
}

TEST(LurneCommandLineRoundTrip, ConsoleProfilesReadBackAsWritten)
{
    const ConnectionProfile cases[] = {
        server("fileserver"),
        withOptions(server("fileserver", "ana", "/keys/id.qkf"),
                    [](ConnectionOptions &c) {
                        c.hostKeyPinsText = pin(6);
                        c.addressFamily = kit::AddressFamily::ipv6;
                        c.agentAuthentication = kit::AgentAuthentication::disabled;
                        c.userCertificatePath = "/keys/id-cert.pub";
                        // Not the console's: only the connection helper takes these.
                        c.agentForwarding = true;
                        c.sshSessionMode = kit::SSHSessionMode::command;
                        c.remoteCommand = "ls";
                    }),
        withOptions(server("2001:db8::9", "bo"),
                    [](ConnectionOptions &c) {
                        c.hostKeyPinsText = pin(7) + "\n\n" + pin(8);
                        c.addressFamily = kit::AddressFamily::ipv4;
                        c.agentAuthentication = kit::AgentAuthentication::enabled;
                    }),
    };
    std::vector<std::vector<std::string>> lines;
    for (const ConnectionProfile &p : cases) {
        lines.push_back(p.sftpConsoleArguments());
        SCOPED_TRACE(::testing::PrintToString(p.sftpConsoleArguments()));
        const helper::CommandLine line =
            roundtrip::parsed(p.sftpConsoleArguments(), helper::Grammar::console);
        const ConnectionProfile v = p.validated(false);
        EXPECT_EQ(line.protocol, helper::Protocol::ssh);
        EXPECT_EQ(line.port, v.port);
        EXPECT_EQ(line.host, v.host);
        roundtrip::expectLoginPart(line, v);
        EXPECT_FALSE(line.agentForwarding || line.remoteCommand || line.allocatePty);
    }
    EXPECT_EQ(roundtrip::switchesNotGiven(lines, helper::Grammar::console), std::set<std::string>{});
}

} // namespace
