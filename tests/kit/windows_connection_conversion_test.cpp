/*
 * The connection, SSH and proxy settings of one Windows session "s": address family, agent,
 * session mode, forwardings, rekey limits, the three preference lists, keepalives, pins, the
 * plaintext protocols' options, every proxy method with its checks and notices, and the proxy
 * credentials, which reach no notice, profile or exported file.
 */
#include "windows_export_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kit;
using namespace kit_test;
using testing::HasSubstr;

namespace {

ConnectionOptions connectionOf(const std::vector<std::string> &lines, const std::string &host = "db7")
{
    auto result = importSession(sshTo(host, lines));
    if (!result.profile)
        throw std::runtime_error("skipped: " + result.skipped);
    return result.profile->connectionOptions();
}

std::string skipOf(const std::vector<std::string> &lines, const std::string &host = "db7")
{
    return importSession(sshTo(host, lines)).skipped;
}

// A valid SHA-256 pin: "SHA256:" and 43 Base64 characters, 50 bytes.
std::string pin(char fill) { return "SHA256:" + std::string(42, fill) + "A"; }

const std::string jumpLeading =
    "Uses bastion on port 22 as the SSH jump host. Choose a Linux QKF under Connection "
    "\u2192 Proxy \u2192 Jump host private key if needed. If ProxyHost referred to a saved "
    "Morva session outside this export, confirm its actual endpoint and credentials "
    "before connecting.";
const std::string localhostBypass =
    "This SSH jump host has a localhost bypass or an ambiguous destination. Review "
    "its routing and recreate it in Connection \u2192 Proxy.";

std::vector<std::string> jumpHost(std::vector<std::string> more = {})
{
    more.insert(more.begin(), {dword("ProxyMethod", 6), str("ProxyHost", "bastion"), dword("ProxyPort", 22)});
    return more;
}

} // namespace

TEST(WindowsConnectionConversion, AddressAgentAndSessionMode)
{
    EXPECT_EQ(connectionOf({}).addressFamily, AddressFamily::backendDefault);
    EXPECT_EQ(connectionOf({dword("AddressFamily", 1)}).addressFamily, AddressFamily::ipv4);
    EXPECT_EQ(connectionOf({dword("AddressFamily", 2)}).addressFamily, AddressFamily::ipv6);
    EXPECT_EQ(skipOf({dword("AddressFamily", 3)}), unsupportedValue("AddressFamily"));
    EXPECT_EQ(importSession(sshTo("h", {dword("AddressFamily", 0)})).noticeStarting("AddressFamily"),
              "AddressFamily Automatic uses the backend default on this computer, which can inherit a saved "
              "backend "
              "preference. Review Connection before connecting.");

    EXPECT_EQ(connectionOf({}).agentAuthentication, AgentAuthentication::backendDefault);
    EXPECT_EQ(connectionOf({dword("TryAgent", 1)}).agentAuthentication, AgentAuthentication::enabled);
    EXPECT_EQ(connectionOf({dword("TryAgent", 0)}).agentAuthentication, AgentAuthentication::disabled);
    auto forwarding = importSession(sshTo("h", {dword("AgentFwd", 1)}));
    EXPECT_EQ(forwarding.profile->connectionOptions().agentForwarding, true);
    EXPECT_THAT(forwarding.noticeStarting("AgentFwd"),
                HasSubstr("Environment agent is the initial source on this "
                          "computer."));
    EXPECT_EQ(connectionOf({dword("AgentFwd", 0)}).agentForwarding, false);
    EXPECT_EQ(connectionOf({}).agentForwarding, std::nullopt);
    EXPECT_FALSE(connectionOf({dword("NoPTY", 1)}).allocatePTY);
    EXPECT_TRUE(connectionOf({}).allocatePTY);

    auto noShell = connectionOf({dword("SshNoShell", 1), str("RemoteCommand", "uptime")});
    EXPECT_EQ(noShell.sshSessionMode, SSHSessionMode::forwardingOnly);
    EXPECT_EQ(noShell.remoteCommand, "uptime");
    auto command = connectionOf({dword("SshNoShell", 0), str("RemoteCommand", "uptime")});
    EXPECT_EQ(command.sshSessionMode, SSHSessionMode::command);
    EXPECT_EQ(command.remoteCommand, "uptime");
    EXPECT_EQ(connectionOf({str("RemoteCommand", "")}).sshSessionMode, SSHSessionMode::shell);
    EXPECT_EQ(connectionOf({dword("SshNoShell", 0)}).sshSessionMode, SSHSessionMode::shell);
    EXPECT_EQ(connectionOf({}).sshSessionMode, std::nullopt);
    EXPECT_EQ(connectionOf({dword("SshNoShell", 1)}).remoteCommand, std::nullopt);
}

TEST(WindowsConnectionConversion, ForwardingsAndRekeyLimits)
{
    auto result = importSession(sshTo(
        "h", {str("PortForwardings", "L8080=web:80,R2222=localhost:22"), dword("LocalPortAcceptAll", 1)}));
    ASSERT_TRUE(result.profile) << result.skipped;
    EXPECT_EQ(result.profile->connectionOptions().forwardings.size(), 2u);
    EXPECT_THAT(result.noticeStarting("PortForwardings"),
                testing::StartsWith("PortForwardings imported as 2 rule(s)."));
    // Without a list the accept-all values are not read.
    EXPECT_EQ(importSession(sshTo("h", {str("PortForwardings", ""), dword("LocalPortAcceptAll", 1)}))
                  .noticeStarting("Not imported"),
              "Not imported: LocalPortAcceptAll. Kestrune defaults apply to unsupported settings.");

    EXPECT_EQ(connectionOf({dword("RekeyTime", 0)}).sshRekeyMinutes, "0");
    EXPECT_EQ(connectionOf({dword("RekeyTime", 35791)}).sshRekeyMinutes, "35791");
    for (std::int64_t refused : {35792, -1})
        EXPECT_EQ(skipOf({dword("RekeyTime", refused)}), unsupportedValue("RekeyTime"));
    EXPECT_EQ(connectionOf({str("RekeyBytes", "1g")}).sshRekeyData, "1g");
    for (const char *refused : {"x", "", "2000G"})
        EXPECT_EQ(skipOf({str("RekeyBytes", refused)}), unsupportedValue("RekeyBytes")) << refused;
    EXPECT_THAT(importSession(sshTo("h", {dword("RekeyTime", 60)})).noticeStarting("RekeyTime/RekeyBytes"),
                HasSubstr("Missing fields inherit this computer\u2019s saved backend preferences"));
    EXPECT_EQ(importSession(sshTo("h")).noticeStarting("RekeyTime"), "(none)");
}

TEST(WindowsConnectionConversion, PreferenceListsAndPolicies)
{
    auto omitted = importSession(sshTo("h"));
    for (const char *start : {"KEX omitted: ", "HostKey omitted: ", "PreferKnownHostKeys omitted: ",
                              "SSH2DES omitted: ", "Cipher omitted: "})
        EXPECT_NE(omitted.noticeStarting(start), "(none)") << start;
    // In this order, after the mouse notice and the clipboard notices.
    std::vector<std::string> heads;
    for (const auto &n : omitted.notices)
        heads.push_back(n.substr(0, n.find(' ')));
    EXPECT_THAT(heads,
                testing::ElementsAre("MouseIsXterm", "KEX", "HostKey", "PreferKnownHostKeys", "SSH2DES",
                                     "Cipher", "CtrlShiftIns", "CtrlShiftCV", "MousePaste"));

    auto present = importSession(
        sshTo("h", {str("KEX", "ecdh,dh-gex-sha1,WARN,dh-group1-sha1"),
                    str("HostKey", "ed25519,ecdsa,rsa,WARN,dsa"), str("Cipher", "aes,chacha20,WARN,3des,des"),
                    dword("PreferKnownHostKeys", 1), dword("SSH2DES", 0)}));
    ASSERT_TRUE(present.profile) << present.skipped;
    const auto c = present.profile->connectionOptions();
    EXPECT_TRUE(c.sshKexOrder && c.sshHostKeyOrder && c.sshCipherOrder);
    EXPECT_EQ(c.sshPreferKnownHostKeys, true);
    EXPECT_EQ(c.ssh2DES, false);
    EXPECT_THAT(present.noticeStarting("KEX ordering retains"),
                HasSubstr("Omitted KEX inherits this computer\u2019s"));
    EXPECT_NE(present.noticeStarting("HostKey ordering retains"), "(none)");
    EXPECT_NE(present.noticeStarting("Cipher ordering retains"), "(none)");
    EXPECT_NE(present.noticeStarting("PreferKnownHostKeys imports as Enabled. "), "(none)");
    EXPECT_NE(present.noticeStarting("SSH2DES imports as Disabled. "), "(none)");
    for (const char *list : {"KEX", "HostKey", "Cipher"})
        EXPECT_EQ(skipOf({str(list, "nonsense")}), unsupportedValue(list)) << list;

    // These are converted whatever the protocol, and their notices come too.
    auto telnet = importSession(sshTo("h", {str("Protocol", "telnet"), dword("TryAgent", 1)}));
    ASSERT_TRUE(telnet.profile) << telnet.skipped;
    EXPECT_EQ(telnet.profile->connectionOptions().agentAuthentication, AgentAuthentication::enabled);
    for (const char *start : {"KEX ", "HostKey ", "PreferKnownHostKeys ", "SSH2DES ", "Cipher "})
        EXPECT_NE(telnet.noticeStarting(start), "(none)") << start;
}

TEST(WindowsConnectionConversion, TransportOptions)
{
    auto c = connectionOf({dword("Compression", 1), dword("TCPNoDelay", 0), dword("TCPKeepalives", 1),
                           str("TerminalType", "xterm-256color")});
    EXPECT_EQ(c.compression, true);
    EXPECT_EQ(c.tcpNoDelay, false);
    EXPECT_EQ(c.tcpKeepalives, true);
    EXPECT_EQ(c.terminalType, "xterm-256color");

    struct Ping {
        std::optional<std::int64_t> minutes, seconds;
        std::optional<std::int64_t> keepalive; // nothing: refused
    } pings[] = {
        {1, 30, 90},   {std::nullopt, 45, 45}, {2, std::nullopt, 120}, {0, 86400, 86400}, {1440, 0, 86400},
        {1440, 1, {}}, {0, 86401, {}},         {1441, 0, {}},          {-1, 0, {}},       {0, -1, {}},
    };
    for (const auto &p : pings) {
        std::vector<std::string> lines;
        if (p.minutes)
            lines.push_back(dword("PingInterval", *p.minutes));
        if (p.seconds)
            lines.push_back(dword("PingIntervalSecs", *p.seconds));
        if (p.keepalive)
            EXPECT_EQ(connectionOf(lines).keepaliveSeconds, p.keepalive);
        else
            EXPECT_EQ(skipOf(lines), "PingInterval/PingIntervalSecs has an unsupported type or value.");
    }
    EXPECT_EQ(skipOf({str("PingInterval", "1")}),
              "PingInterval/PingIntervalSecs has an unsupported type or value.");
    EXPECT_EQ(connectionOf({}).keepaliveSeconds, std::nullopt);
}

TEST(WindowsConnectionConversion, ManualHostKeys)
{
    auto pins = importSession(sshTo("h", {str("SSHManualHostKeys", pin('a') + "," + pin('b'))}));
    ASSERT_TRUE(pins.profile) << pins.skipped;
    EXPECT_EQ(pins.profile->connectionOptions().hostKeyPinsText, pin('a') + "\n" + pin('b'));
    EXPECT_NE(pins.noticeStarting("SSHManualHostKeys imported as required SHA-256 fingerprints."), "(none)");

    std::string eight, nine;
    for (char c = 'a'; c < 'i'; ++c)
        eight += (eight.empty() ? "" : ",") + pin(c);
    nine = eight + "," + pin('z');
    EXPECT_TRUE(connectionOf({str("SSHManualHostKeys", eight)}).hostKeyPinsText);
    for (const std::string &refused :
         {nine, pin('a').substr(1), pin('a') + ",", "SHA256:" + std::string(43, '!')})
        EXPECT_EQ(skipOf({str("SSHManualHostKeys", refused)}), unsupportedValue("SSHManualHostKeys"))
            << refused;
    EXPECT_EQ(connectionOf({str("SSHManualHostKeys", "")}).hostKeyPinsText, std::nullopt);
}

TEST(WindowsConnectionConversion, PlaintextProtocolOptions)
{
    auto rlogin = importSession(sshTo("h", {str("LocalUserName", "")}));
    EXPECT_EQ(rlogin.profile->connectionOptions().rloginLocalUsername, "");
    EXPECT_THAT(rlogin.noticeStarting("LocalUserName"),
                HasSubstr("inherits this computer\u2019s backend preference."));
    auto telnet = importSession(sshTo("h", {dword("PassiveTelnet", 1)}));
    EXPECT_EQ(telnet.profile->connectionOptions().telnetPassive, true);
    EXPECT_EQ(telnet.profile->connectionOptions().telnetRFCEnvironment, std::nullopt);
    EXPECT_NE(telnet.noticeStarting("PassiveTelnet/RFCEnviron preferences are retained"), "(none)");
    EXPECT_EQ(connectionOf({dword("RFCEnviron", 0)}).telnetRFCEnvironment, false);
    EXPECT_EQ(importSession(sshTo("h")).noticeStarting("PassiveTelnet"), "(none)");
}

TEST(WindowsProxyConversion, MethodsAndTheirDefaults)
{
    EXPECT_EQ(connectionOf({}).proxy, std::nullopt);

    auto none = importSession(sshTo("h", {dword("ProxyMethod", 0), str("ProxyHost", "p")}));
    ASSERT_TRUE(none.profile);
    EXPECT_EQ(none.profile->connectionOptions().proxy->method, ProxyMethod::none);
    EXPECT_EQ(none.noticeStarting("Not imported"),
              "Not imported: ProxyHost. Kestrune defaults apply to unsupported "
              "settings.");

    struct Case {
        std::vector<std::string> lines;
        ProxyMethod method;
    } cases[] = {
        {{dword("ProxyMethod", 1)}, ProxyMethod::socks4},
        {{dword("ProxyMethod", 2)}, ProxyMethod::socks5},
        {{dword("ProxyMethod", 3)}, ProxyMethod::http},
        {{dword("ProxyType", 1)}, ProxyMethod::http},
        {{dword("ProxyType", 2)}, ProxyMethod::socks5},
        {{dword("ProxyType", 2), dword("ProxySOCKSVersion", 5)}, ProxyMethod::socks5},
        {{dword("ProxyType", 2), dword("ProxySOCKSVersion", 4)}, ProxyMethod::socks4},
    };
    for (const auto &c : cases) {
        auto lines = c.lines;
        lines.push_back(str("ProxyHost", "proxy.lan"));
        auto proxy = connectionOf(lines).proxy;
        ASSERT_TRUE(proxy);
        EXPECT_EQ(proxy->method, c.method);
        EXPECT_EQ(proxy->host, "proxy.lan");
        EXPECT_EQ(proxy->port, 80);
        EXPECT_FALSE(proxy->includeLocalhost);
        EXPECT_EQ(proxy->remoteDNS, c.method != ProxyMethod::socks4);
    }
    // The older type is read only when the method is absent.
    EXPECT_EQ(connectionOf({dword("ProxyMethod", 0), dword("ProxyType", 7)}).proxy->method,
              ProxyMethod::none);
    EXPECT_EQ(connectionOf({dword("ProxyType", 0)}).proxy->method, ProxyMethod::none);

    for (std::int64_t refused : {4, 5, 7, -1})
        EXPECT_EQ(skipOf({dword("ProxyMethod", refused), str("ProxyHost", "p")}),
                  unsupportedValue("ProxyMethod"));
    EXPECT_EQ(skipOf({dword("ProxyType", 3), str("ProxyHost", "p")}), unsupportedValue("ProxyType"));
    EXPECT_EQ(skipOf({dword("ProxyType", 2), dword("ProxySOCKSVersion", 3), str("ProxyHost", "p")}),
              "ProxySOCKSVersion has an unsupported type or value.");
    for (const auto &host : std::vector<std::vector<std::string>>{{}, {str("ProxyHost", "")}})
        EXPECT_EQ(skipOf([&] {
                      auto l = host;
                      l.push_back(dword("ProxyMethod", 3));
                      return l;
                  }()),
                  "ProxyMethod requires an explicit proxy hostname before this session can be migrated.");

    auto options = connectionOf({dword("ProxyMethod", 2), str("ProxyHost", "p"), dword("ProxyPort", 1080),
                                 dword("ProxyLocalhost", 1), dword("ProxyDNS", 0)});
    EXPECT_EQ(options.proxy->port, 1080);
    EXPECT_TRUE(options.proxy->includeLocalhost);
    EXPECT_FALSE(options.proxy->remoteDNS);
    EXPECT_TRUE(connectionOf({dword("ProxyMethod", 1), str("ProxyHost", "p"), dword("ProxyDNS", 2)})
                    .proxy->remoteDNS);
    EXPECT_EQ(skipOf({dword("ProxyMethod", 2), str("ProxyHost", "p"), dword("ProxyDNS", 3)}),
              unsupportedValue("ProxyDNS"));
    EXPECT_EQ(skipOf({dword("ProxyMethod", 2), str("ProxyHost", "p"), dword("ProxyPort", 0)}),
              "Choose a proxy port from 1 to 65535.");

    const std::pair<std::int64_t, std::string> dnsNotices[] = {
        {1, "ProxyDNS Automatic is converted to local DNS for SOCKS4, matching its upstream default. Review "
            "Connection \u2192 Proxy before connecting."},
        {2, "ProxyDNS Automatic is converted to proxy-side DNS for SOCKS5, matching its upstream default. "
            "Review "
            "Connection \u2192 Proxy before connecting."},
        {3,
         "ProxyDNS Automatic is converted to proxy-side DNS for HTTP CONNECT, matching its upstream default. "
         "Review Connection \u2192 Proxy before connecting."},
    };
    for (const auto &[method, notice] : dnsNotices)
        EXPECT_EQ(importSession(sshTo("h", {dword("ProxyMethod", method), str("ProxyHost", "p")}))
                      .noticeStarting("ProxyDNS"),
                  notice);
}

TEST(WindowsProxyConversion, ExclusionsAndCredentials)
{
    auto result = importSession(sshTo("h", {dword("ProxyMethod", 3), str("ProxyHost", "p"),
                                            str("ProxyExcludeList", "*.lan, 10.*,,intranet")}));
    ASSERT_TRUE(result.profile) << result.skipped;
    EXPECT_EQ(result.profile->connectionOptions().proxy->excludeHosts, "*.lan,10.*,intranet");
    EXPECT_EQ(
        result.noticeStarting("ProxyExcludeList"),
        "ProxyExcludeList imported as 3 direct-routing pattern(s). Full entries match exactly; * at one end "
        "matches a prefix/suffix. Review Connection \u2192 Proxy before Open; import opens no connection.");
    EXPECT_EQ(skipOf({dword("ProxyMethod", 3), str("ProxyHost", "p"), str("ProxyExcludeList", "fe80::1")}),
              unsupportedValue("ProxyExcludeList"));
    EXPECT_EQ(
        skipOf({dword("ProxyMethod", 3), str("ProxyHost", "p"), str("ProxyExcludeList", "a*b")}),
        "ProxyExcludeList uses unsupported or excessive host/IP patterns; review and simplify it before "
        "migrating this session.");

    EXPECT_EQ(skipOf({dword("ProxyMethod", 1), str("ProxyHost", "p"), str("ProxyUsername", "u")}),
              "SOCKS4 ProxyUsername or ProxyPassword needs manual configuration.");
    EXPECT_EQ(skipOf({dword("ProxyMethod", 1), str("ProxyHost", "p"), str("ProxyPassword", "pw")}),
              "SOCKS4 ProxyUsername or ProxyPassword needs manual configuration.");
    auto http =
        importSession(sshTo("h", {dword("ProxyMethod", 3), str("ProxyHost", "p"), dword("ProxyPort", 3128),
                                  str("ProxyUsername", "u"), str("ProxyPassword", "")}));
    ASSERT_TRUE(http.profile);
    EXPECT_EQ(http.notices.front(),
              "ProxyUsername and ProxyPassword values are omitted. Kestrune prompts if the HTTP "
              "CONNECT proxy at p, port 3128, requests credentials.");
    EXPECT_EQ(http.profile->connectionOptions().proxy->jumpUsername, std::nullopt);
    // An empty password and user name are no credentials to report.
    EXPECT_EQ(importSession(sshTo("h", {dword("ProxyMethod", 1), str("ProxyHost", "p"),
                                        str("ProxyUsername", ""), str("ProxyPassword", "")}))
                  .noticeStarting("ProxyUsername"),
              "(none)");
}

TEST(WindowsProxyConversion, JumpHosts)
{
    auto result =
        importSession(sshTo("db7", jumpHost({dword("ProxyLocalhost", 0), str("ProxyUsername", "ops"),
                                             str("ProxyPassword", "pw")})));
    ASSERT_TRUE(result.profile) << result.skipped;
    const auto proxy = *result.profile->connectionOptions().proxy;
    EXPECT_EQ(proxy.method, ProxyMethod::sshJump);
    EXPECT_TRUE(proxy.remoteDNS);
    EXPECT_TRUE(proxy.includeLocalhost);
    EXPECT_EQ(proxy.jumpUsername, "ops");
    ASSERT_GE(result.notices.size(), 2u);
    EXPECT_EQ(result.notices[0], jumpLeading);
    EXPECT_EQ(result.notices[1],
              "ProxyPassword is omitted. Kestrune requests the jump host credential if needed.");
    EXPECT_EQ(result.noticeStarting("ProxyDNS"),
              "ProxyDNS Automatic is converted to proxy-side DNS for SSH jump host, "
              "matching its upstream default. Review Connection \u2192 Proxy before "
              "connecting.");
    EXPECT_EQ(connectionOf(jumpHost()).proxy->jumpUsername, std::nullopt);

    // A jump host must be an SSH session's and must not hide a local route.
    EXPECT_EQ(importSession(sshTo("db7", jumpHost({str("Protocol", "telnet")}))).skipped,
              "Choose SSH to connect through an SSH jump host.");
    for (const char *destination : {" localhost ", "LOCALHOST:22", "127.0.0.1", "[::1]", "me@db7", "fe80::1"})
        EXPECT_EQ(skipOf(jumpHost(), destination), localhostBypass) << destination;
    EXPECT_TRUE(connectionOf(jumpHost({dword("ProxyLocalhost", 1)}), "localhost").proxy);
    EXPECT_EQ(skipOf(jumpHost({dword("ProxyDNS", 0)})),
              "This SSH jump host uses local DNS or an exclusion list. "
              "Review its routing and recreate it in Connection \u2192 Proxy.");
    EXPECT_EQ(skipOf(jumpHost({str("ProxyExcludeList", "*.lan")})),
              "This SSH jump host uses local DNS or an exclusion list. Review its routing and recreate it in "
              "Connection \u2192 Proxy.");
    EXPECT_TRUE(connectionOf(jumpHost({str("ProxyExcludeList", " ")})).proxy);

    // Default Settings has no destination, so only ProxyLocalhost lets its jump host through.
    auto defaults = [](std::vector<std::string> lines) {
        return decodeUtf8(exportOf({session("Default%20Settings", lines), session("other", sshTo("h"))}));
    };
    EXPECT_EQ(messagesFor(defaults(jumpHost()), "Default Settings").front(),
              "Session skipped: " + localhostBypass);
    EXPECT_EQ(defaults(jumpHost({dword("ProxyLocalhost", 1)})).archive.profiles().size(), 2u);

    // A ProxyHost naming another session of the export, in any case.
    auto named =
        decodeUtf8(exportOf({session("Bastion", sshTo("10.0.0.1")), session("s", sshTo("db7", jumpHost()))}));
    EXPECT_EQ(messagesFor(named, "s").front(),
              "Session skipped: ProxyHost refers to a saved Morva session. Recreate "
              "that SSH jump host in Configuration \u2192 Connection \u2192 Proxy.");
}

TEST(WindowsProxyConversion, CredentialsReachNothing)
{
    const std::string password = "Pw-3xq9-UNIQUE";
    const std::string user = "User-7kf2-UNIQUE";
    const std::string text = exportOf({
        session("http", sshTo("a", {dword("ProxyMethod", 3), str("ProxyHost", "p"),
                                    str("ProxyUsername", user), str("ProxyPassword", password)})),
        session("socks", sshTo("b", {dword("ProxyMethod", 2), str("ProxyHost", "p"),
                                     str("ProxyUsername", user), str("ProxyPassword", password)})),
        session("jump", sshTo("c", jumpHost({str("ProxyPassword", password)}))),
        session("socks4",
                sshTo("d", {dword("ProxyMethod", 1), str("ProxyHost", "p"), str("ProxyPassword", password)})),
    });
    auto import = decodeUtf8(text);
    ASSERT_EQ(import.archive.profiles().size(), 3u);
    EXPECT_EQ(import.skippedCount, 1u);
    for (const auto &notice : import.notices) {
        EXPECT_EQ(notice.message.find(password), std::string::npos) << notice.message;
        EXPECT_EQ(notice.message.find(user), std::string::npos) << notice.message;
    }
    const auto exported = import.archive.encoded();
    EXPECT_EQ(exported.find(password), std::string::npos);
    EXPECT_EQ(exported.find(user), std::string::npos);
    EXPECT_EQ(exported.find("Pw-3xq9"), std::string::npos);
}
