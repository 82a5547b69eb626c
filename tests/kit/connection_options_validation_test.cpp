/*
 * ConnectionOptions::validate in its order (certificate, pins, remote command, orders, rekey,
 * proxy, forwarding rules as a set, transport fields) and transportOverrides(for:), the fields
 * each protocol's helper receives.
 */
#include "kit/records/connection_options.h"
#include "kit/records/ssh_algorithm_orders.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;

namespace {

const std::string certificateError = "Choose an absolute user-certificate file path of at most 4096 "
                                     "UTF-8 bytes without control characters.";
const std::string commandLengthError = "Use at most 16384 UTF-8 bytes for the remote command, without "
                                       "control characters other than newline or tab.";
const std::string commandMissingError =
    "Enter a remote command, or choose an interactive shell or forwarding-only session.";
const std::string countError = "Use at most 32 SSH port forwardings per session.";
const std::string identityError = "Use each forwarding rule identity only once.";
const std::string listenerError = "Use each listening port once per side and address family. "
                                  "Wildcard and loopback bindings can overlap.";
const std::string keepaliveError =
    "Choose 0\u201386400 seconds between keepalives, or leave blank for backend defaults.";

template <typename Change>
ConnectionOptions with(Change change)
{
    ConnectionOptions c;
    change(c);
    return c;
}

PortForwarding rule(ForwardingKind kind, ForwardingBind bind, std::int64_t port = 8080)
{
    PortForwarding f;
    f.kind = kind;
    f.bind = bind;
    f.sourcePort = port;
    return f;
}

std::string errorOf(const ConnectionOptions &c)
{
    return profileErrorOf([&] { c.validate(); });
}

std::string errorOfRules(std::vector<PortForwarding> rules)
{
    return errorOf(with([&](auto &c) { c.forwardings = std::move(rules); }));
}

} // namespace

TEST(ConnectionOptionsValidation, FieldChecksAndTheirOrder)
{
    struct Case {
        const char *what;
        ConnectionOptions c;
        std::string sentence;
    };
    const Case cases[] = {
        {"defaults", ConnectionOptions(), "(no error)"},
        {"empty certificate", with([](auto &c) { c.userCertificatePath = ""; }), "(no error)"},
        {"relative certificate", with([](auto &c) { c.userCertificatePath = "certs/user-cert.pub"; }),
         certificateError},
        {"certificate 4096 bytes",
         with([](auto &c) { c.userCertificatePath = "/" + std::string(4095, 'c'); }), "(no error)"},
        {"certificate 4097 bytes",
         with([](auto &c) { c.userCertificatePath = "/" + std::string(4096, 'c'); }), certificateError},
        {"certificate with RLO", with([](auto &c) { c.userCertificatePath = "/a\u202eb"; }),
         certificateError},
        {"pins", with([](auto &c) { c.hostKeyPinsText = "SHA256:short"; }),
         "Enter SHA256: followed by the 43-character unpadded host-key fingerprint, one per line. "
         "Obtain it through a trusted channel."},
        {"command with CR in shell mode", with([](auto &c) {
             c.sshSessionMode = SSHSessionMode::shell;
             c.remoteCommand = "ls\r";
         }),
         commandLengthError},
        {"command with tab and newline", with([](auto &c) { c.remoteCommand = "a\tb\nc"; }), "(no error)"},
        {"command 16384 bytes", with([](auto &c) { c.remoteCommand = std::string(16384, 'x'); }),
         "(no error)"},
        {"command 16385 bytes", with([](auto &c) { c.remoteCommand = std::string(16385, 'x'); }),
         commandLengthError},
        {"command mode without command", with([](auto &c) { c.sshSessionMode = SSHSessionMode::command; }),
         commandMissingError},
        {"command mode with blanks", with([](auto &c) {
             c.sshSessionMode = SSHSessionMode::command;
             c.remoteCommand = " \t\n ";
         }),
         commandMissingError},
        {"command mode", with([](auto &c) {
             c.sshSessionMode = SSHSessionMode::command;
             c.remoteCommand = "uptime";
         }),
         "(no error)"},
        {"cipher before host-key order", with([](auto &c) {
             c.sshCipherOrder = std::vector<std::string>{};
             c.sshHostKeyOrder = std::vector<std::string>{};
         }),
         "Include each SSH cipher family and the warning marker exactly once."},
        {"kex order", with([](auto &c) { c.sshKexOrder = SSHCipherOrder.identifiers(); }),
         "Include each SSH key-exchange group and the warning marker exactly once."},
        {"minutes before data", with([](auto &c) {
             c.sshRekeyMinutes = "x";
             c.sshRekeyData = "x";
         }),
         "Use 0\u201335791 minutes before rekey, or leave blank for backend defaults."},
        {"data", with([](auto &c) { c.sshRekeyData = "2T"; }),
         "Use bytes or a K, M or G suffix up to 1 TiB before rekey, or leave blank for backend "
         "defaults. Use 0 to disable the data limit."},
        {"proxy", with([](auto &c) {
             c.proxy = ProxyOptions();
             c.proxy->method = ProxyMethod::http;
         }),
         "Enter a proxy host of 1\u2013253 ASCII letters, numbers, dots, dashes or an unbracketed IP "
         "address."},
        {"rlogin user before speed", with([](auto &c) {
             c.rloginLocalUsername = "a\nb";
             c.rloginTerminalSpeed = "0";
         }),
         "Use at most 128 UTF-8 bytes for the Rlogin local username, without control characters."},
        {"speed", with([](auto &c) { c.rloginTerminalSpeed = "0"; }),
         "Use an advertised Rlogin speed of 1\u20134000000, or leave blank for backend defaults."},
        {"keepalive 86401", with([](auto &c) { c.keepaliveSeconds = 86401; }), keepaliveError},
        {"keepalive -1", with([](auto &c) { c.keepaliveSeconds = -1; }), keepaliveError},
        {"terminal type", with([](auto &c) { c.terminalType = "xterm 256"; }),
         "Use a terminal type of 1\u201364 letters, numbers, +, -, . or _, or leave blank for backend "
         "defaults."},
        {"certificate before command", with([](auto &c) {
             c.userCertificatePath = "relative";
             c.remoteCommand = "\r";
         }),
         certificateError},
        {"rules before transport fields", with([](auto &c) {
             c.forwardings = {rule(ForwardingKind::local, ForwardingBind::loopbackIPv4, 0)};
             c.keepaliveSeconds = -1;
         }),
         "Choose a forwarding source port from 1 to 65535."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.c), c.sentence) << c.what;
}

TEST(ConnectionOptionsValidation, ForwardingRulesAsASet)
{
    using K = ForwardingKind;
    using B = ForwardingBind;
    std::vector<PortForwarding> many;
    for (int i = 0; i < 32; ++i)
        many.push_back(rule(K::local, B::loopbackIPv4, 1000 + i));
    EXPECT_EQ(errorOfRules(many), "(no error)");
    many.push_back(rule(K::local, B::loopbackIPv4, 1000)); // would collide, but the count comes first
    EXPECT_EQ(errorOfRules(many), countError);

    auto first = rule(K::local, B::loopbackIPv4);
    auto sameId = rule(K::local, B::loopbackIPv4, 9090);
    sameId.id = first.id;
    EXPECT_EQ(errorOfRules({first, sameId}), identityError);

    const std::tuple<PortForwarding, PortForwarding, std::string> pairs[] = {
        {rule(K::local, B::loopbackIPv4), rule(K::local, B::loopbackIPv4), listenerError},
        {rule(K::local, B::loopbackIPv4), rule(K::local, B::allIPv4), listenerError},
        {rule(K::local, B::loopbackIPv4), rule(K::local, B::loopbackIPv6), "(no error)"},
        {rule(K::local, B::loopbackBoth), rule(K::local, B::allIPv6), listenerError},
        {rule(K::local, B::allBoth), rule(K::local, B::loopbackIPv4), listenerError},
        {rule(K::local, B::loopbackIPv4), rule(K::remote, B::loopbackIPv4), "(no error)"},
        {rule(K::local, B::loopbackIPv4), rule(K::dynamic, B::loopbackIPv4), listenerError},
        {rule(K::remote, B::allBoth), rule(K::remote, B::loopbackIPv6), listenerError},
        {rule(K::local, B::loopbackIPv4, 8080), rule(K::local, B::loopbackIPv4, 8081), "(no error)"},
    };
    for (const auto &[a, b, sentence] : pairs)
        EXPECT_EQ(errorOfRules({a, b}), sentence) << a.summary() << " / " << b.summary();
}

TEST(ConnectionTransport, EachProtocolGetsOnlyItsFields)
{
    ConnectionOptions c;
    c.ssh2DES = true;
    c.sshPreferKnownHostKeys = false;
    c.sshCipherOrder = SSHCipherOrder.identifiers();
    c.sshHostKeyOrder = SSHHostKeyOrder.identifiers();
    c.sshKexOrder = SSHKexOrder.identifiers();
    c.sshRekeyMinutes = "60";
    c.sshRekeyData = "1G";
    c.compression = true;
    c.tcpNoDelay = false;
    c.tcpKeepalives = true;
    c.keepaliveSeconds = 30;
    c.terminalType = "vt220";
    c.rloginLocalUsername = "me";
    c.rloginTerminalSpeed = "9600";
    c.telnetPassive = true;
    c.telnetRFCEnvironment = false;
    c.proxy = ProxyOptions();
    c.proxy->method = ProxyMethod::socks5;
    c.proxy->host = "proxy";
    c.forwardings = {rule(ForwardingKind::local, ForwardingBind::allIPv4)};

    TransportOverrides ssh;
    ssh.ssh2DES = c.ssh2DES;
    ssh.sshPreferKnownHostKeys = c.sshPreferKnownHostKeys;
    ssh.sshCipherOrder = c.sshCipherOrder;
    ssh.sshHostKeyOrder = c.sshHostKeyOrder;
    ssh.sshKexOrder = c.sshKexOrder;
    ssh.sshRekeyMinutes = c.sshRekeyMinutes;
    ssh.sshRekeyData = c.sshRekeyData;
    ssh.compression = c.compression;
    ssh.tcpNoDelay = c.tcpNoDelay;
    ssh.tcpKeepalives = c.tcpKeepalives;
    ssh.keepaliveSeconds = c.keepaliveSeconds;
    ssh.terminalType = c.terminalType;
    ssh.proxy = c.proxy;
    ssh.localPortAcceptAll = true;

    TransportOverrides raw;
    raw.tcpNoDelay = c.tcpNoDelay;
    raw.tcpKeepalives = c.tcpKeepalives;
    raw.proxy = c.proxy;

    TransportOverrides telnet = raw;
    telnet.keepaliveSeconds = c.keepaliveSeconds;
    telnet.terminalType = c.terminalType;
    telnet.telnetPassive = c.telnetPassive;
    telnet.telnetRFCEnvironment = c.telnetRFCEnvironment;

    TransportOverrides rlogin = raw;
    rlogin.terminalType = c.terminalType;
    rlogin.rloginLocalUsername = c.rloginLocalUsername;
    rlogin.rloginTerminalSpeed = c.rloginTerminalSpeed;

    EXPECT_EQ(c.transportOverrides(ConnectionKind::ssh), ssh);
    EXPECT_EQ(c.transportOverrides(ConnectionKind::serial), TransportOverrides{});
    EXPECT_EQ(c.transportOverrides(ConnectionKind::raw), raw);
    EXPECT_EQ(c.transportOverrides(ConnectionKind::telnet), telnet);
    EXPECT_EQ(c.transportOverrides(ConnectionKind::rlogin), rlogin);
    for (auto kind : allCases<ConnectionKind>())
        EXPECT_EQ(ConnectionOptions().transportOverrides(kind), TransportOverrides{});
}

TEST(ConnectionTransport, LocalPortsAcceptOtherHostsOnlyWithAWildcardLocalRule)
{
    using K = ForwardingKind;
    using B = ForwardingBind;
    const std::pair<std::vector<PortForwarding>, std::optional<bool>> cases[] = {
        {{}, std::nullopt},
        {{rule(K::remote, B::allIPv4), rule(K::remote, B::loopbackIPv4, 9)}, std::nullopt},
        {{rule(K::local, B::loopbackIPv4), rule(K::dynamic, B::allBoth, 1080)}, true},
        {{rule(K::local, B::loopbackIPv4), rule(K::local, B::loopbackBoth, 9)}, false},
        {{rule(K::dynamic, B::allIPv6), rule(K::local, B::loopbackIPv6, 9)}, true},
        {{rule(K::remote, B::allIPv4), rule(K::local, B::loopbackIPv4, 9)}, false},
    };
    for (const auto &[rules, acceptAll] : cases) {
        auto c = with([&](auto &c) { c.forwardings = rules; });
        EXPECT_EQ(c.transportOverrides(ConnectionKind::ssh).localPortAcceptAll, acceptAll);
        EXPECT_EQ(c.transportOverrides(ConnectionKind::telnet).localPortAcceptAll, std::nullopt);
    }
}
