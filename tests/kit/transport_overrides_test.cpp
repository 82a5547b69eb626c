/*
 * TransportOverrides: validation order and sentences, the transport line in both layouts for the
 * cases the helper relies on, and the helpers' decoder (decode of an encoding gives the record
 * back; anything the encoder would not write is refused). The per-protocol choice of fields is
 * connection_transport_test.cpp.
 */
#include "kit/records/ssh_algorithm_orders.h"
#include "kit/records/transport_overrides.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;

namespace {

const std::string lineModeError = "Choose Auto, Force on or Force off for local echo and editing.";
const std::string rloginUserError =
    "Use at most 128 UTF-8 bytes for the Rlogin local username, without control characters.";
const std::string rloginSpeedError =
    "Use an advertised Rlogin speed of 1\u20134000000, or leave blank for backend defaults.";
const std::string keepaliveError =
    "Choose 0\u201386400 seconds between keepalives, or leave blank for backend defaults.";
const std::string terminalTypeError = "Use a terminal type of 1\u201364 letters, numbers, +, -, . or _, "
                                      "or leave blank for backend defaults.";
const std::string cipherError = "Include each SSH cipher family and the warning marker exactly once.";

template <typename Change>
TransportOverrides with(Change change)
{
    TransportOverrides t;
    change(t);
    return t;
}

ProxyOptions jumpHost(std::optional<std::string> key = std::nullopt)
{
    ProxyOptions p;
    p.method = ProxyMethod::sshJump;
    p.host = "192.0.2.7";
    p.port = 22;
    p.includeLocalhost = true; // the line sends both flags set for a jump host
    p.jumpUsername = "ops";
    p.jumpPrivateKeyPath = std::move(key);
    return p;
}

ProxyOptions socks5()
{
    ProxyOptions p;
    p.method = ProxyMethod::socks5;
    p.host = "192.0.2.7";
    p.port = 1080;
    p.excludeHosts = "*.lan, 10.*";
    return p;
}

// Every field set, on a layout A line.
TransportOverrides everyLayoutAField()
{
    TransportOverrides t;
    t.compression = true;
    t.tcpNoDelay = false;
    t.tcpKeepalives = true;
    t.keepaliveSeconds = 0;
    t.terminalType = "vt100";
    t.proxy = socks5();
    t.localPortAcceptAll = false;
    t.telnetPassive = false;
    t.telnetRFCEnvironment = true;
    t.rloginLocalUsername = "me";
    t.rloginTerminalSpeed = "9600";
    t.localEcho = 2;
    t.localEdit = 1;
    t.sshRekeyMinutes = "0060";
    t.sshRekeyData = "1g";
    t.sshKexOrder = SSHKexOrder.identifiers();
    t.sshHostKeyOrder = SSHHostKeyOrder.identifiers();
    t.sshCipherOrder = SSHCipherOrder.identifiers();
    t.sshPreferKnownHostKeys = true;
    t.ssh2DES = false;
    return t;
}

} // namespace

namespace kit {
// Failures show the record by its line.
void PrintTo(const TransportOverrides &t, std::ostream *out)
{
    try {
        *out << t.encodedValue().value_or("(no line)");
    } catch (const ProfileError &e) {
        *out << "(invalid: " << e.message() << ")";
    }
}
} // namespace kit

TEST(TransportOverrides, ValidationOrderAndSentences)
{
    struct Case {
        const char *what;
        TransportOverrides t;
        std::string sentence;
    };
    const Case cases[] = {
        {"neutral", TransportOverrides{}, "(no error)"},
        {"cipher order", with([](auto &t) { t.sshCipherOrder = std::vector<std::string>{"aes"}; }),
         cipherError},
        {"minutes", with([](auto &t) { t.sshRekeyMinutes = ""; }),
         "Use 0\u201335791 minutes before rekey, or leave blank for backend defaults."},
        {"echo 3", with([](auto &t) { t.localEcho = 3; }), lineModeError},
        {"edit -1", with([](auto &t) { t.localEdit = -1; }), lineModeError},
        {"echo 0 edit 2", with([](auto &t) {
             t.localEcho = 0;
             t.localEdit = 2;
         }),
         "(no error)"},
        {"proxy", with([](auto &t) {
             t.proxy = ProxyOptions();
             t.proxy->port = 0;
         }),
         "Choose a proxy port from 1 to 65535."},
        {"rlogin user control", with([](auto &t) { t.rloginLocalUsername = "op\x7f"; }), rloginUserError},
        {"rlogin user C1", with([](auto &t) { t.rloginLocalUsername = "op\u0085"; }), rloginUserError},
        {"rlogin user 129", with([](auto &t) { t.rloginLocalUsername = std::string(129, 'u'); }),
         rloginUserError},
        {"rlogin user empty", with([](auto &t) { t.rloginLocalUsername = std::string(""); }), "(no error)"},
        {"rlogin user bar and format char", with([](auto &t) { t.rloginLocalUsername = "op|s\u200d"; }),
         "(no error)"},
        {"rlogin speed empty", with([](auto &t) { t.rloginTerminalSpeed = ""; }), rloginSpeedError},
        {"rlogin speed 0", with([](auto &t) { t.rloginTerminalSpeed = "0"; }), rloginSpeedError},
        {"rlogin speed 4000001", with([](auto &t) { t.rloginTerminalSpeed = "4000001"; }), rloginSpeedError},
        {"rlogin speed 8 digits", with([](auto &t) { t.rloginTerminalSpeed = "00000001"; }),
         rloginSpeedError},
        {"rlogin speed 4000000", with([](auto &t) { t.rloginTerminalSpeed = "4000000"; }), "(no error)"},
        {"keepalive -1", with([](auto &t) { t.keepaliveSeconds = -1; }), keepaliveError},
        {"keepalive 86401", with([](auto &t) { t.keepaliveSeconds = 86401; }), keepaliveError},
        {"keepalive 0 and 86400", with([](auto &t) { t.keepaliveSeconds = 86400; }), "(no error)"},
        {"terminal type empty", with([](auto &t) { t.terminalType = ""; }), terminalTypeError},
        {"terminal type space", with([](auto &t) { t.terminalType = "x term"; }), terminalTypeError},
        {"terminal type 65", with([](auto &t) { t.terminalType = std::string(65, 'x'); }), terminalTypeError},
        {"terminal type ok", with([](auto &t) { t.terminalType = "xterm+256.color_x-1"; }), "(no error)"},
        {"speed before keepalive", with([](auto &t) {
             t.keepaliveSeconds = -1;
             t.rloginTerminalSpeed = "x";
         }),
         rloginSpeedError},
        {"echo before proxy", with([](auto &t) {
             t.proxy = ProxyOptions();
             t.proxy->port = 0;
             t.localEcho = 9;
         }),
         lineModeError},
    };
    for (const auto &c : cases)
        EXPECT_EQ(profileErrorOf([&] { c.t.validate(); }), c.sentence) << c.what;
    // Encoding validates first.
    EXPECT_EQ(profileErrorOf([] { with([](auto &t) { t.localEcho = 3; }).encodedValue(); }), lineModeError);
}

TEST(TransportOverrides, NothingToPassGivesNoLine)
{
    EXPECT_EQ(TransportOverrides::environmentKey, "TIDEWELL_TRANSPORT_OPTIONS");
    EXPECT_EQ(TransportOverrides{}.encodedValue(), std::nullopt);
    EXPECT_EQ(with([](auto &t) { t.proxy = ProxyOptions(); }).encodedValue(), std::nullopt);
    auto flags = ProxyOptions();
    flags.remoteDNS = false;
    EXPECT_EQ(with([&](auto &t) { t.proxy = flags; }).encodedValue(), std::nullopt);
}

TEST(TransportOverrides, LayoutALines)
{
    auto backendProxyFlags = ProxyOptions();
    backendProxyFlags.remoteDNS = false;
    backendProxyFlags.includeLocalhost = true;
    auto noneProxy = ProxyOptions();
    noneProxy.method = ProxyMethod::none;
    noneProxy.host = "dropped";
    noneProxy.port = 3128;
    noneProxy.excludeHosts = "";

    const std::pair<TransportOverrides, std::string> lines[] = {
        {with([](auto &t) { t.compression = true; }), "1|1|-1|-1|-1|"},
        {with([](auto &t) {
             t.tcpKeepalives = false;
             t.keepaliveSeconds = 30;
             t.terminalType = "xterm";
         }),
         "1|-1|-1|0|30|xterm"},
        {with([](auto &t) { t.telnetPassive = true; }), "1|-1|-1|-1|-1||-1||8080|1|0|-1||1|-1"},
        {with([](auto &t) { t.proxy = socks5(); }), "1|-1|-1|-1|-1||2|192.0.2.7|1080|1|0|-1|*.lan,10.*"},
        {with([](auto &t) {
             t.rloginLocalUsername = "op|s";
             t.rloginTerminalSpeed = "38400";
         }),
         "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|6f707c73|38400"},
        {with([](auto &t) { t.rloginLocalUsername = ""; }), "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1||"},
        {with([](auto &t) { t.rloginTerminalSpeed = "1"; }), "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|-1|1"},
        {with([](auto &t) { t.sshRekeyMinutes = "0060"; }),
         "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|-1||-1|-1|60|"},
        {with([](auto &t) { t.localEcho = 0; }), "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|-1||0|-1"},
        {with([](auto &t) { t.localPortAcceptAll = true; }), "1|-1|-1|-1|-1||-1||8080|1|0|1"},
        // A proxy that is in effect but has no exclusions stops at 11 fields.
        {with([](auto &t) {
             t.proxy = socks5();
             t.proxy->excludeHosts.reset();
         }),
         "1|-1|-1|-1|-1||2|192.0.2.7|1080|1|0"},
        // "None" is in effect; its host and port are not sent, an empty exclusion list is.
        {with([&](auto &t) { t.proxy = noneProxy; }), "1|-1|-1|-1|-1||0||8080|1|0|-1|"},
        // Ending at the local-ports group, a "Backend default" proxy sends its own flags ...
        {with([&](auto &t) {
             t.proxy = backendProxyFlags;
             t.localPortAcceptAll = false;
         }),
         "1|-1|-1|-1|-1||-1||8080|0|1|0"},
        // ... and past it the defaults.
        {with([&](auto &t) {
             t.proxy = backendProxyFlags;
             t.localPortAcceptAll = false;
             t.telnetPassive = false;
         }),
         "1|-1|-1|-1|-1||-1||8080|1|0|0||0|-1"},
        {with([](auto &t) { t.ssh2DES = true; }),
         "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|-1||-1|-1|-1|||||-1|1"},
        {with([](auto &t) { t.sshHostKeyOrder = SSHHostKeyOrder.identifiers(); }),
         "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|-1||-1|-1|-1|||ed448,ed25519,ecdsa,rsa,dsa,WARN"},
        {everyLayoutAField(),
         "1|1|0|1|0|vt100|2|192.0.2.7|1080|1|0|0|*.lan,10.*|0|1|6d65|9600|2|1|60|1g|"
         "ntru-curve25519,mlkem-curve25519,mlkem-nist,ecdh,dh-gex-sha1,dh-group18-sha512,"
         "dh-group17-sha512,dh-group16-sha512,dh-group15-sha512,dh-group14-sha1,rsa,WARN,dh-group1-sha1|"
         "ed448,ed25519,ecdsa,rsa,dsa,WARN|aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour|1|0"},
    };
    for (const auto &[t, line] : lines)
        EXPECT_EQ(t.encodedValue(), line);
}

TEST(TransportOverrides, LayoutBLinesForAJumpHost)
{
    auto jump = with([](auto &t) { t.proxy = jumpHost(); });
    EXPECT_EQ(jump.encodedValue(),
              "14|1|-1|-1|-1|-1||4|192.0.2.7|22|1|1|-1||-1|-1|-1||-1|-1|-1|||||-1|-1|ops");
    EXPECT_EQ(with([](auto &t) { t.proxy = jumpHost("/k"); }).encodedValue(),
              "15|1|-1|-1|-1|-1||4|192.0.2.7|22|1|1|-1||-1|-1|-1||-1|-1|-1|||||-1|-1|ops|2f6b");
    // An empty key path is no key path; an absent user name is empty.
    EXPECT_EQ(with([](auto &t) { t.proxy = jumpHost(""); }).encodedValue(), jump.encodedValue());
    EXPECT_EQ(with([](auto &t) {
                  t.proxy = jumpHost();
                  t.proxy->jumpUsername.reset();
              }).encodedValue(),
              "14|1|-1|-1|-1|-1||4|192.0.2.7|22|1|1|-1||-1|-1|-1||-1|-1|-1|||||-1|-1|");
    // Exclusions and the Rlogin fields never travel with a jump host; the rest keeps its place.
    auto full = with([](auto &t) {
        t.proxy = jumpHost("/home/u/jump key.qkf");
        t.proxy->excludeHosts = "*.lan";
        t.proxy->remoteDNS = false;
        t.compression = false;
        t.localPortAcceptAll = true;
        t.telnetPassive = true;
        t.rloginLocalUsername = "me";
        t.rloginTerminalSpeed = "9600";
        t.localEcho = 1;
        t.sshRekeyData = "10M";
        t.sshCipherOrder = SSHCipherOrder.identifiers();
        t.ssh2DES = true;
    });
    EXPECT_EQ(full.encodedValue(), "15|1|0|-1|-1|-1||4|192.0.2.7|22|1|1|1||1|-1|-1||1|-1|-1|10M|||"
                                   "aes,chacha20,aesgcm,3des,WARN,des,blowfish,arcfour|-1|1|ops|"
                                   "2f686f6d652f752f6a756d70206b65792e716b66");
}

TEST(TransportOverrides, DecodeGivesTheEncodedRecordBack)
{
    auto all = everyLayoutAField(); // in the normal form the line carries
    all.proxy->excludeHosts = "*.lan,10.*";
    all.sshRekeyMinutes = "60";
    all.rloginLocalUsername = "caf\u00e9|x"; // hex carries any byte
    auto jumpFull = with([](auto &t) {
        t.proxy = jumpHost("/k|ey,path");
        t.proxy->jumpUsername = "o,ps";
        t.tcpNoDelay = true;
        t.localEdit = 0;
        t.sshHostKeyOrder = SSHHostKeyOrder.identifiers();
    });
    auto backendFlags = with([](auto &t) {
        t.proxy = ProxyOptions();
        t.proxy->includeLocalhost = true;
        t.localPortAcceptAll = true;
    });
    auto emptyExclusions = with([](auto &t) {
        t.proxy = socks5();
        t.proxy->excludeHosts = "";
    });
    auto httpProxy = with([](auto &t) {
        t.proxy = socks5();
        t.proxy->method = ProxyMethod::http;
        t.proxy->excludeHosts.reset();
    });
    const TransportOverrides records[] = {
        with([](auto &t) { t.compression = true; }),
        with([](auto &t) { t.telnetPassive = true; }),
        with([](auto &t) { t.rloginLocalUsername = ""; }),
        // Shell characters stay data: the field is hex, and trelk gets it as no shell word.
        with([](auto &t) { t.rloginLocalUsername = "\u03ba user | ;$'"; }),
        with([](auto &t) { t.ssh2DES = false; }),
        all,
        jumpFull,
        backendFlags,
        emptyExclusions,
        httpProxy,
        with([](auto &t) { t.proxy = jumpHost(); }),
    };
    for (const auto &t : records) {
        auto line = t.encodedValue();
        ASSERT_TRUE(line);
        EXPECT_EQ(TransportOverrides::decode(*line), t) << *line;
    }
}

TEST(TransportOverrides, DecodeNormalisesWhatTheLineLeavesOut)
{
    auto t = with([](auto &t) {
        t.sshRekeyMinutes = "0060";
        t.proxy = socks5(); // "*.lan, 10.*" travels as "*.lan,10.*"
    });
    auto decoded = TransportOverrides::decode(*t.encodedValue());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sshRekeyMinutes, "60");
    EXPECT_EQ(decoded->proxy->excludeHosts, "*.lan,10.*");
    EXPECT_EQ(decoded->encodedValue(), t.encodedValue());

    auto jump = with([](auto &t) {
        t.proxy = jumpHost();
        t.proxy->remoteDNS = false;
        t.rloginTerminalSpeed = "9600";
    });
    decoded = TransportOverrides::decode(*jump.encodedValue());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->proxy->remoteDNS);
    EXPECT_EQ(decoded->rloginTerminalSpeed, std::nullopt);
}

TEST(TransportOverrides, DecodeRefusesLinesTheEncoderDoesNotWrite)
{
    const char *refused[] = {
        "",
        "1",
        "1|1|-1|-1|-1", // five fields
        "2|1|-1|-1|-1|", // unknown marker
        "1|1|-1|-1|-1||-1", // seven fields
        "1|-1|-1|-1|-1||-1||8080|1|0", // proxy group without a proxy
        "1|-1|-1|-1|-1||-1||8080|1|0|-1", // ends at the local-ports group, field absent
        "1|2|-1|-1|-1|", // a flag of 2
        "1|true|-1|-1|-1|",
        "1|-1|-1|-1|-01|", // not the decimal the encoder writes
        "1|-1|-1|-1|86401|", // fails validation
        "1|-1|-1|-1|-1|x y",
        "1|-1|-1|-1|-1||7|h|1|1|0", // unknown method code
        "1|-1|-1|-1|-1||0|host|8080|1|0", // "None" sends no host
        "1|-1|-1|-1|-1||2|h|1080|1|0|-1|*a*", // exclusions fail validation
        "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|6F70|", // upper-case hex
        "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|6f7|", // odd hex
        "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|-1||-1|-1|-1||||||-1|1|extra",
        "1|-1|-1|-1|-1||-1||8080|1|0|-1||-1|-1|-1||-1|-1|-1||||aes,WARN|||",
        "14|1|-1|-1|-1|-1||4|192.0.2.7|22|1|1|-1||-1|-1|-1||-1|-1|-1|||||-1|-1", // 27 fields
        "15|1|-1|-1|-1|-1||4|192.0.2.7|22|1|1|-1||-1|-1|-1||-1|-1|-1|||||-1|-1|ops|", // empty key
        "14|1|-1|-1|-1|-1||2|192.0.2.7|22|1|1|-1||-1|-1|-1||-1|-1|-1|||||-1|-1|ops", // not a jump host
        "14|1|-1|-1|-1|-1||4|192.0.2.7|22|0|1|-1||-1|-1|-1||-1|-1|-1|||||-1|-1|ops", // jump flags
        "14|1|-1|-1|-1|-1||4|192.0.2.7|22|1|1|-1||-1|-1|6d65||-1|-1|-1|||||-1|-1|ops", // Rlogin user
        "14|1|-1|-1|-1|-1||4|192.0.2.7|22|1|1|-1||-1|-1|-1||-1|-1|-1|||||-1|-1|a|b",
    };
    for (const char *line : refused)
        EXPECT_EQ(TransportOverrides::decode(line), std::nullopt) << line;
}
