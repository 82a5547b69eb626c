/*
 * ConnectionOptions and the ProxyOptions record it holds: the enumerations, the default JSON
 * form, "missing or null keeps the default", strict labels and full round trips.
 */
#include "kit/records/connection_options.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::json;

namespace {

ConnectionOptions everyFieldSet()
{
    ConnectionOptions c;
    c.addressFamily = AddressFamily::ipv6;
    c.agentSource = AgentSource::tidewell;
    c.agentAuthentication = AgentAuthentication::disabled;
    c.allocatePTY = false;
    c.sshSessionMode = SSHSessionMode::forwardingOnly;
    c.remoteCommand = "uptime";
    c.hostKeyPinsText = "SHA256:abc\nSHA256:def";
    c.agentForwarding = false;
    c.userCertificatePath = "/home/u/.ssh/id-cert.pub";
    c.ssh2DES = true;
    c.sshPreferKnownHostKeys = false;
    c.sshCipherOrder = std::vector<std::string>{"aes", "WARN", "des"};
    c.sshHostKeyOrder = std::vector<std::string>{"ed25519", "WARN"};
    c.sshKexOrder = std::vector<std::string>{};
    c.sshRekeyMinutes = "60";
    c.sshRekeyData = "1G";
    c.compression = false;
    c.tcpNoDelay = true;
    c.tcpKeepalives = false;
    c.keepaliveSeconds = 0;
    c.terminalType = "xterm-256color";
    c.rloginLocalUsername = "me";
    c.rloginTerminalSpeed = "38400";
    c.telnetPassive = true;
    c.telnetRFCEnvironment = false;
    ProxyOptions p;
    p.method = ProxyMethod::sshJump;
    p.host = "jump";
    p.port = 22;
    p.excludeHosts = "*.lan";
    p.jumpUsername = "";
    c.proxy = p;
    PortForwarding first, second;
    second.kind = ForwardingKind::dynamic;
    second.sourcePort = 1080;
    c.forwardings = {first, second};
    return c;
}

} // namespace

TEST(ConnectionOptions, EnumerationTables)
{
    EXPECT_EQ(allCases<AgentAuthentication>(),
              (std::array{AgentAuthentication::backendDefault, AgentAuthentication::enabled,
                          AgentAuthentication::disabled}));
    EXPECT_EQ(argument(AgentAuthentication::backendDefault), std::nullopt);
    EXPECT_EQ(argument(AgentAuthentication::enabled), "-agent");
    EXPECT_EQ(argument(AgentAuthentication::disabled), "-noagent");
    EXPECT_EQ(rawValue(SSHSessionMode::shell), "Interactive shell");
    EXPECT_EQ(rawValue(SSHSessionMode::command), "Remote command");
    EXPECT_EQ(rawValue(SSHSessionMode::forwardingOnly), "Forwarding only");

    struct Method {
        ProxyMethod m;
        const char *raw;
        int code;
        bool server, prompt;
    };
    const Method methods[] = {
        {ProxyMethod::backendDefault, "Backend default", -1, false, false},
        {ProxyMethod::none, "None", 0, false, false},
        {ProxyMethod::http, "HTTP CONNECT", 3, true, true},
        {ProxyMethod::socks4, "SOCKS4", 1, true, false},
        {ProxyMethod::socks5, "SOCKS5", 2, true, true},
        {ProxyMethod::sshJump, "SSH jump host", 4, true, true},
    };
    auto cases = allCases<ProxyMethod>();
    ASSERT_EQ(cases.size(), std::size(methods));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i], methods[i].m);
        EXPECT_EQ(rawValue(methods[i].m), methods[i].raw);
        EXPECT_EQ(code(methods[i].m), methods[i].code);
        EXPECT_EQ(usesServer(methods[i].m), methods[i].server);
        EXPECT_EQ(supportsAuthenticationPrompt(methods[i].m), methods[i].prompt);
    }
}

TEST(ConnectionOptions, DefaultRecordWritesExactlyFourMembers)
{
    EXPECT_EQ(ConnectionOptions().toJson(),
              json(R"({"addressFamily": "Backend default", "agentAuthentication": "Backend default",
                       "allocatePTY": true, "forwardings": []})"));

    ConnectionOptions c;
    c.compression = false;
    EXPECT_EQ(c.toJson()["compression"], false);
    c.compression.reset();
    EXPECT_FALSE(c.toJson().contains("compression"));
}

TEST(ConnectionOptions, MissingOrNullKeysKeepTheDefaults)
{
    EXPECT_EQ(ConnectionOptions::fromJson(json("{}")), ConnectionOptions());
    auto c = ConnectionOptions::fromJson(json(R"({"addressFamily": null, "allocatePTY": null,
        "agentAuthentication": null, "forwardings": null, "compression": null,
        "sshCipherOrder": null, "unknownKey": [1, 2], "proxy": null})"));
    EXPECT_EQ(c, ConnectionOptions());
    EXPECT_FALSE(ConnectionOptions::fromJson(json(R"({"allocatePTY": false})")).allocatePTY);
}

TEST(ConnectionOptions, WrongTypesAndUnknownLabelsFailTheRecord)
{
    const char *bad[] = {
        R"({"addressFamily": "IPv5"})",
        R"({"agentAuthentication": "enabled"})",
        R"({"agentSource": "Kestrune agent"})",
        R"({"sshSessionMode": "shell"})",
        R"({"allocatePTY": "true"})",
        R"({"keepaliveSeconds": "30"})",
        R"({"keepaliveSeconds": 1.5})",
        R"({"sshCipherOrder": ["aes", 3]})",
        R"({"sshCipherOrder": "aes"})",
        R"({"remoteCommand": 7})",
        R"({"forwardings": [{}]})",
        R"({"proxy": {"method": "None"}})",
        R"({"proxy": {"method": "socks5", "host": "", "port": 1, "remoteDNS": true,
                      "includeLocalhost": false}})",
    };
    for (const char *text : bad)
        EXPECT_THROW(ConnectionOptions::fromJson(json(text)), DecodingError) << text;
}

TEST(ConnectionOptions, EveryFieldSurvivesARoundTrip)
{
    auto c = everyFieldSet();
    Json j = c.toJson();
    EXPECT_EQ(j.size(), 27u);
    EXPECT_EQ(j["agentSource"], "Tidewell agent");
    EXPECT_EQ(j["sshSessionMode"], "Forwarding only");
    EXPECT_EQ(j["keepaliveSeconds"], 0);
    EXPECT_EQ(j["sshKexOrder"], Json::array());
    EXPECT_EQ(ConnectionOptions::fromJson(j), c);

    // A nil field stays nil, and rule order is kept.
    auto reordered = c;
    std::swap(reordered.forwardings[0], reordered.forwardings[1]);
    reordered.remoteCommand.reset();
    auto back = ConnectionOptions::fromJson(reordered.toJson());
    EXPECT_EQ(back, reordered);
    EXPECT_NE(back, c);
    EXPECT_EQ(back.forwardings[0].kind, ForwardingKind::dynamic);
}

TEST(ConnectionOptions, ProxyRecordCoding)
{
    EXPECT_EQ(ProxyOptions().toJson(),
              json(R"({"method": "Backend default", "host": "", "port": 8080, "remoteDNS": true,
                       "includeLocalhost": false})"));
    auto p = ProxyOptions::fromJson(json(R"({"method": "HTTP CONNECT", "host": "proxy",
        "port": 3128, "remoteDNS": false, "includeLocalhost": true, "excludeHosts": null,
        "jumpUsername": "ops"})"));
    EXPECT_EQ(p.method, ProxyMethod::http);
    EXPECT_EQ(p.excludeHosts, std::nullopt);
    EXPECT_EQ(p.jumpUsername, "ops");
    EXPECT_EQ(ProxyOptions::fromJson(p.toJson()), p);
    for (const char *key : {"method", "host", "port", "remoteDNS", "includeLocalhost"}) {
        Json missing = ProxyOptions().toJson();
        missing.erase(key);
        EXPECT_THROW(ProxyOptions::fromJson(missing), DecodingError) << key;
    }
}
