/*
 * The connection helper's command line both ways: what kit writes for a profile
 * (ConnectionProfile::trelkArguments) read back by the helper's own parser, then the forwarding
 * rules and the serial framing by trelk's, compared with the profile field by field. The table
 * of profiles gives every switch the helper reads at least once, which a test checks.
 */
#include "support/command_line_round_trip.h"

#include "../shared/profile_options_support.h"

#include "trelk/serial_backend.h"
#include "trelk/ssh_forwarding_rules.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace {

using kit::AddressFamily;
using kit::AgentAuthentication;
using kit::ConnectionKind;
using kit::ConnectionOptions;
using kit::ConnectionProfile;
using kit::ForwardingBind;
using kit::ForwardingKind;
using kit::PortForwarding;
using kit::SSHSessionMode;
using kit_test::forwardingRule;
using kit_test::pin;
using kit_test::withOptions;
using roundtrip::parsed;

ConnectionProfile profile(ConnectionKind kind, std::string username = "", std::string key = "")
{
    return ConnectionProfile("work", kind, "host.example", std::nullopt, std::move(username), std::move(key),
                             9600);
}

helper::Protocol protocolOf(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::ssh: return helper::Protocol::ssh;
    case ConnectionKind::raw: return helper::Protocol::raw;
    case ConnectionKind::telnet: return helper::Protocol::telnet;
    case ConnectionKind::rlogin: return helper::Protocol::rlogin;
    case ConnectionKind::serial: break;
    }
    return helper::Protocol::serial;
}

ssh::ForwardKind forwardKindOf(ForwardingKind kind)
{
    return kind == ForwardingKind::local    ? ssh::ForwardKind::local
           : kind == ForwardingKind::remote ? ssh::ForwardKind::remote
                                            : ssh::ForwardKind::dynamic;
}

// The rules the helper should open for one of the profile's: one per concrete listening address,
// but a remote rule on both families is one request the server answers on both ("localhost" for
// its loopback addresses, "" for all of them).
std::vector<trelk::ForwardingRule> expectedRules(const PortForwarding &f)
{
    std::vector<std::string> binds;
    if (f.kind == ForwardingKind::remote && kit::isBoth(f.bind))
        binds.push_back(f.bind == ForwardingBind::loopbackBoth ? "localhost" : "");
    else
        for (ForwardingBind concrete : kit::concreteBinds(f.bind))
            binds.emplace_back(kit::rawValue(concrete));
    std::vector<trelk::ForwardingRule> rules;
    for (const std::string &bind : binds) {
        trelk::ForwardingRule r;
        r.kind = forwardKindOf(f.kind);
        r.bind = bind;
        r.port = static_cast<std::uint16_t>(f.sourcePort);
        if (f.kind != ForwardingKind::dynamic) {
            r.host = f.destinationHost;
            r.hostPort = static_cast<std::uint16_t>(f.destinationPort);
        }
        rules.push_back(r);
    }
    return rules;
}

void expectNetworkLine(const helper::CommandLine &line, const ConnectionProfile &p)
{
    const ConnectionOptions o = p.connectionOptions();
    const bool ssh = p.kind == ConnectionKind::ssh;
    const bool forwardingOnly = o.sshSessionMode == SSHSessionMode::forwardingOnly;
    EXPECT_EQ(line.protocol, protocolOf(p.kind));
    EXPECT_EQ(line.port, p.port);
    EXPECT_EQ(line.host, p.host);
    if (!ssh) {
        EXPECT_EQ(line.user, roundtrip::unlessEmpty(p.username));
        const auto family = o.addressFamily == AddressFamily::ipv4   ? helper::Family::ipv4
                            : o.addressFamily == AddressFamily::ipv6 ? helper::Family::ipv6
                                                                     : helper::Family::any;
        EXPECT_EQ(line.family, family);
        // The SSH switches belong to SSH alone.
        EXPECT_FALSE(line.agentForwarding || line.allocatePty || line.useAgent || line.keyFile ||
                     line.certificateFile || line.remoteCommand || line.noShell);
        EXPECT_TRUE(line.hostKeyPins.empty() && line.forwardings.empty());
        return;
    }
    roundtrip::expectLoginPart(line, p);
    EXPECT_EQ(line.agentForwarding, o.agentForwarding);
    EXPECT_EQ(line.allocatePty, o.allocatePTY && !forwardingOnly);
    EXPECT_EQ(line.noShell, forwardingOnly);
    const bool command = o.sshSessionMode == SSHSessionMode::command;
    EXPECT_EQ(line.remoteCommand, command ? o.remoteCommand : std::nullopt);

    std::vector<trelk::ForwardingRule> read, expected;
    for (const auto &[option, text] : line.forwardings)
        read.push_back(trelk::parseForwardingRule(option, text));
    for (const PortForwarding &f : o.forwardings)
        for (trelk::ForwardingRule &r : expectedRules(f))
            expected.push_back(std::move(r));
    EXPECT_EQ(read, expected);
}

std::vector<ConnectionProfile> networkProfiles()
{
    using K = ConnectionKind;
    return {
        profile(K::ssh),
        profile(K::ssh, "me", "/keys/id.qkf"),
        withOptions(profile(K::ssh, "me", "/keys/id.qkf"),
                    [](ConnectionOptions &c) {
                        c.addressFamily = AddressFamily::ipv4;
                        c.agentForwarding = true;
                        c.hostKeyPinsText = pin(1) + "\n" + pin(2);
                        c.agentAuthentication = AgentAuthentication::enabled;
                        c.userCertificatePath = "/keys/id-cert.pub";
                        c.forwardings = {
                            forwardingRule(ForwardingKind::local, ForwardingBind::loopbackBoth, 8080),
                            forwardingRule(ForwardingKind::remote, ForwardingBind::allIPv6, 9000, "::1", 22),
                            forwardingRule(ForwardingKind::dynamic, ForwardingBind::allBoth, 1080)};
                    }),
        withOptions(profile(K::ssh),
                    [](ConnectionOptions &c) {
                        c.addressFamily = AddressFamily::ipv6;
                        c.agentForwarding = false;
                        c.agentAuthentication = AgentAuthentication::disabled;
                        c.sshSessionMode = SSHSessionMode::forwardingOnly;
                        c.forwardings = {
                            forwardingRule(ForwardingKind::remote, ForwardingBind::loopbackBoth, 1),
                            forwardingRule(ForwardingKind::remote, ForwardingBind::allBoth, 7000),
                            forwardingRule(ForwardingKind::local, ForwardingBind::allIPv4, 65535,
                                           "db.internal", 5432)};
                    }),
        // A command that looks like switches stays one command.
        withOptions(profile(K::ssh, "me"),
                    [](ConnectionOptions &c) {
                        c.sshSessionMode = SSHSessionMode::command;
                        c.remoteCommand = "-rf --now; echo \"a b\"";
                        c.allocatePTY = false;
                    }),
        withOptions(profile(K::ssh),
                    [](ConnectionOptions &c) {
                        c.sshSessionMode = SSHSessionMode::shell;
                        c.remoteCommand = "kept but not run";
                    }),
        withOptions(profile(K::telnet, "me", "/keys/unused"),
                    [](ConnectionOptions &c) {
                        c.addressFamily = AddressFamily::ipv6;
                        c.agentForwarding = true;
                        c.hostKeyPinsText = pin(3);
                        c.userCertificatePath = "/keys/unused-cert.pub";
                        c.sshSessionMode = SSHSessionMode::command;
                        c.remoteCommand = "not for telnet";
                    }),
        profile(K::raw, "me"),
        withOptions(profile(K::rlogin, "me"),
                    [](ConnectionOptions &c) { c.addressFamily = AddressFamily::ipv4; }),
    };
}

TEST(TrelkCommandLineRoundTrip, NetworkProfilesReadBackAsWritten)
{
    for (const ConnectionProfile &p : networkProfiles()) {
        const ConnectionProfile v = p.validated(false);
        SCOPED_TRACE(::testing::PrintToString(p.trelkArguments()));
        expectNetworkLine(parsed(p.trelkArguments(), helper::Grammar::connection), v);
    }
}

struct SerialCase {
    std::int64_t baud;
    kit::SerialOptions framing;
    // As the helper reads them.
    tcflag_t dataBits;
    char parity;
    char flow;

    ConnectionProfile profile() const
    {
        ConnectionProfile p = ::profile(ConnectionKind::serial, "ignored", "/ignored/key");
        p.host = "/dev/ttyUSB0";
        p.baud = baud;
        p.serial = framing;
        return p;
    }
};

std::vector<SerialCase> serialCases()
{
    using kit::SerialFlowControl;
    using kit::SerialParity;
    return {
        {9600, {8, 1, SerialParity::none, SerialFlowControl::none}, CS8, 'n', 'N'},
        {115200, {7, 2, SerialParity::even, SerialFlowControl::rtsCts}, CS7, 'e', 'R'},
        {300, {5, 1, SerialParity::odd, SerialFlowControl::xonXoff}, CS5, 'o', 'X'},
        {57600, {6, 2, SerialParity::none, SerialFlowControl::xonXoff}, CS6, 'n', 'X'},
    };
}

TEST(TrelkCommandLineRoundTrip, SerialProfilesReadBackAsWritten)
{
    for (const SerialCase &c : serialCases()) {
        const ConnectionProfile p = c.profile();
        SCOPED_TRACE(::testing::PrintToString(p.trelkArguments()));
        const helper::CommandLine line = parsed(p.trelkArguments(), helper::Grammar::connection);
        EXPECT_EQ(line.protocol, helper::Protocol::serial);
        EXPECT_EQ(line.serialDevice, p.host);
        EXPECT_FALSE(line.user || line.keyFile || line.port);
        const trelk::SerialFraming framing = trelk::SerialFraming::parse(line.serialConfig);
        EXPECT_EQ(framing.baud, static_cast<unsigned long>(c.baud));
        EXPECT_EQ(framing.dataBits, c.dataBits);
        EXPECT_EQ(framing.parity, c.parity);
        EXPECT_EQ(framing.stopBits, c.framing.stopBits);
        EXPECT_EQ(framing.flow, c.flow);
    }
}

TEST(TrelkCommandLineRoundTrip, TheTablesGiveEverySwitch)
{
    std::vector<std::vector<std::string>> lines;
    for (const ConnectionProfile &p : networkProfiles())
        lines.push_back(p.trelkArguments());
    for (const SerialCase &c : serialCases())
        lines.push_back(c.profile().trelkArguments());
    EXPECT_EQ(roundtrip::switchesNotGiven(lines, helper::Grammar::connection), std::set<std::string>{});
}

} // namespace
