/*
 * The connection helper's argument list row by row: Serial framing, the switches of the network
 * protocols in their order, the command argument after the host, failures that give no list,
 * the identity part that the copy and SFTP helpers share, and the SFTP console's list.
 */
#include "kit/records/connection_profile.h"

#include "kit_test_support.h"
#include "../shared/profile_options_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::pin;
using kit_test::profileErrorOf;
using kit_test::withOptions;
using Args = std::vector<std::string>;

namespace {

using K = ConnectionKind;

ConnectionProfile profile(K kind, std::string username = "", std::string key = "")
{
    return ConnectionProfile("work", kind, "host.example", std::nullopt, std::move(username), std::move(key),
                             9600);
}

PortForwarding localRule()
{
    PortForwarding f;
    f.bind = ForwardingBind::loopbackBoth;
    return f;
}

} // namespace

TEST(TrelkArguments, SerialLines)
{
    auto p = profile(K::serial, "ignored", "/ignored/key");
    p.host = " /dev/ttyUSB0 ";
    p.port = 0;
    EXPECT_EQ(p.trelkArguments(), (Args{"-serial", "/dev/ttyUSB0", "-sercfg", "9600,8,n,1,N"}));

    p.baud = 115200;
    p.serial = SerialOptions{7, 2, SerialParity::even, SerialFlowControl::rtsCts};
    p.connection = ConnectionOptions();
    p.connection->addressFamily = AddressFamily::ipv6;
    EXPECT_EQ(p.trelkArguments(), (Args{"-serial", "/dev/ttyUSB0", "-sercfg", "115200,7,e,2,R"}));
    p.serial = SerialOptions{5, 1, SerialParity::odd, SerialFlowControl::xonXoff};
    EXPECT_EQ(p.trelkArguments()[3], "115200,5,o,1,X");
}

TEST(TrelkArguments, NetworkProtocolRows)
{
    const std::pair<ConnectionProfile, Args> cases[] = {
        {profile(K::ssh, "me", "/k/id.qkf"),
         {"-ssh", "-P", "22", "-t", "-l", "me", "-i", "/k/id.qkf", "host.example"}},
        {profile(K::ssh), {"-ssh", "-P", "22", "-t", "host.example"}},
        {withOptions(profile(K::ssh), [](auto &c) { c.sshSessionMode = SSHSessionMode::forwardingOnly; }),
         {"-ssh", "-P", "22", "-T", "-N", "host.example"}},
        {withOptions(profile(K::ssh),
                     [](auto &c) {
                         c.allocatePTY = false;
                         c.sshSessionMode = SSHSessionMode::shell;
                     }),
         {"-ssh", "-P", "22", "-T", "host.example"}},
        {withOptions(profile(K::ssh, "me", "/key"),
                     [](auto &c) {
                         c.addressFamily = AddressFamily::ipv4;
                         c.agentForwarding = false;
                         c.hostKeyPinsText = pin(1) + "\n" + pin(2);
                         c.forwardings = {localRule()};
                         c.agentAuthentication = AgentAuthentication::disabled;
                         c.userCertificatePath = "/cert.pub";
                         c.sshSessionMode = SSHSessionMode::command;
                         c.remoteCommand = "-rf --now";
                     }),
         {"-ssh",
          "-P",
          "22",
          "-4",
          "-a",
          "-hostkey",
          pin(1),
          "-hostkey",
          pin(2),
          "-L",
          "127.0.0.1:8080:localhost:80",
          "-L",
          "[::1]:8080:localhost:80",
          "-t",
          "-noagent",
          "-l",
          "me",
          "-i",
          "/key",
          "-cert",
          "/cert.pub",
          "host.example",
          " -rf --now"}},
        {withOptions(profile(K::ssh),
                     [](auto &c) {
                         c.agentForwarding = true;
                         c.agentAuthentication = AgentAuthentication::enabled;
                         c.remoteCommand = "kept for later"; // not in command mode
                     }),
         {"-ssh", "-P", "22", "-A", "-t", "-agent", "host.example"}},
        {withOptions(profile(K::ssh),
                     [](auto &c) {
                         c.sshSessionMode = SSHSessionMode::command;
                         c.remoteCommand = " echo a\tb\n";
                     }),
         {"-ssh", "-P", "22", "-t", "host.example", "  echo a\tb\n"}},
        {withOptions(profile(K::telnet, "me", "/key"),
                     [](auto &c) {
                         c.addressFamily = AddressFamily::ipv6;
                         c.agentForwarding = true;
                         c.userCertificatePath = "/cert.pub";
                         c.hostKeyPinsText = pin(3);
                         c.forwardings = {localRule()};
                         c.sshSessionMode = SSHSessionMode::command;
                         c.remoteCommand = "x";
                     }),
         {"-telnet", "-P", "23", "-6", "-l", "me", "host.example"}},
        {profile(K::raw, "me"), {"-raw", "-P", "23", "-l", "me", "host.example"}},
        {profile(K::rlogin), {"-rlogin", "-P", "513", "host.example"}},
    };
    for (const auto &[p, args] : cases)
        EXPECT_EQ(p.trelkArguments(), args) << rawValue(p.kind);
}

TEST(TrelkArguments, BuiltFromTheValidatedCopy)
{
    auto p = profile(K::ssh, "\tme ");
    p.host = "\u00a0host.example\n";
    EXPECT_EQ(p.trelkArguments(), (Args{"-ssh", "-P", "22", "-t", "-l", "me", "host.example"}));
    EXPECT_EQ(p.host, "\u00a0host.example\n");
}

TEST(TrelkArguments, FailuresGiveNoList)
{
    auto badHost = profile(K::ssh);
    badHost.host = "me@host";
    EXPECT_EQ(profileErrorOf([&] { badHost.trelkArguments(); }),
              "Enter only the host name or IP address. Use the Username field for your login.");
    auto badPins = withOptions(profile(K::ssh), [](auto &c) { c.hostKeyPinsText = pin(1) + "\n" + pin(1); });
    EXPECT_EQ(profileErrorOf([&] { badPins.trelkArguments(); }),
              "Use at most eight distinct host-key fingerprints, one per line.");
    auto emptyHost = profile(K::ssh);
    emptyHost.host = "";
    EXPECT_EQ(profileErrorOf([&] { emptyHost.trelkArguments(); }), "Enter a host name or device path.");
    auto badRule = withOptions(profile(K::ssh), [](auto &c) {
        c.forwardings = {localRule()};
        c.forwardings[0].destinationHost = "[::1]";
    });
    EXPECT_EQ(profileErrorOf([&] { badRule.trelkArguments(); }),
              "Use a forwarding destination host name or IP address without spaces, brackets or a port.");
}

TEST(TrelkArguments, IdentityArgumentsFromTheStoredProfile)
{
    auto p = profile(K::telnet, "", " /key ");
    EXPECT_EQ(p.sshIdentityArguments(), (Args{"-i", " /key "}));
    p.connection = ConnectionOptions();
    p.connection->userCertificatePath = "/cert.pub";
    EXPECT_EQ(p.sshIdentityArguments(), (Args{"-i", " /key ", "-cert", "/cert.pub"}));
    p.privateKeyPath = "";
    EXPECT_EQ(p.sshIdentityArguments(), (Args{"-cert", "/cert.pub"}));
    p.connection->userCertificatePath = "";
    EXPECT_EQ(p.sshIdentityArguments(), Args{});
}

TEST(SftpConsoleArguments, Rows)
{
    auto named = [](std::string host, std::int64_t port, std::string user) {
        return ConnectionProfile("files", K::ssh, std::move(host), port, std::move(user), "", 9600);
    };
    const std::pair<ConnectionProfile, Args> cases[] = {
        {withOptions(named("host.example", 2222, "alice"),
                     [](auto &c) {
                         c.addressFamily = AddressFamily::ipv6;
                         c.agentAuthentication = AgentAuthentication::disabled;
                     }),
         {"-P", "2222", "-6", "-noagent", "-l", "alice", "host.example"}},
        // No connection options: the port, the identity pairs and the host.
        {profile(K::ssh, "", "/k/id.qkf"), {"-P", "22", "-i", "/k/id.qkf", "host.example"}},
        {withOptions(profile(K::ssh, "me", "/key"),
                     [](auto &c) {
                         c.hostKeyPinsText = pin(1) + "\n" + pin(2);
                         c.addressFamily = AddressFamily::ipv4;
                         c.agentAuthentication = AgentAuthentication::enabled;
                         c.userCertificatePath = "/cert.pub";
                         // None of these reach the console's command line.
                         c.agentForwarding = true;
                         c.forwardings = {localRule()};
                         c.allocatePTY = false;
                         c.sshSessionMode = SSHSessionMode::command;
                         c.remoteCommand = "ls";
                     }),
         {"-P", "22", "-hostkey", pin(1), "-hostkey", pin(2), "-4", "-agent", "-l", "me", "-i", "/key",
          "-cert", "/cert.pub", "host.example"}},
        // The validated copy's trimmed host and user; an address is passed as it is.
        {named(" ::1\t", 22, " bob "), {"-P", "22", "-l", "bob", "::1"}},
    };
    for (const auto &[p, args] : cases)
        EXPECT_EQ(p.sftpConsoleArguments(), args) << p.host;
}

TEST(SftpConsoleArguments, RefusedBeforeAnyList)
{
    for (K kind : {K::telnet, K::rlogin, K::raw, K::serial}) {
        auto p = profile(kind);
        if (kind == K::serial)
            p.host = "/dev/ttyUSB0";
        EXPECT_EQ(profileErrorOf([&] { p.sftpConsoleArguments(); }),
                  "Select SSH in Configuration before opening an SFTP console.")
            << rawValue(kind);
    }
    auto emptyHost = profile(K::ssh);
    emptyHost.host = " ";
    EXPECT_EQ(profileErrorOf([&] { emptyHost.sftpConsoleArguments(); }), "Enter a host name or device path.");
    auto badPins = withOptions(profile(K::ssh), [](auto &c) { c.hostKeyPinsText = pin(1) + "\n" + pin(1); });
    EXPECT_EQ(profileErrorOf([&] { badPins.sftpConsoleArguments(); }),
              "Use at most eight distinct host-key fingerprints, one per line.");
}
