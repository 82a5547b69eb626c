/*
 * ConnectionProfile: starting ports, protocol switching, display name, the defaulting accessors,
 * equality of absent and default records, and the JSON form with a full round trip.
 */
#include "kit/records/connection_profile.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::json;

namespace {

using K = ConnectionKind;

ConnectionProfile profile(K kind, std::optional<std::int64_t> port = std::nullopt)
{
    return ConnectionProfile("work", kind, "host.example", port, "me", "", 9600);
}

const char *minimalProfile = R"({
    "id": "00000000-0000-0000-0000-000000000001", "name": "Default Settings", "kind": "SSH",
    "host": "", "port": 22, "username": "", "privateKeyPath": "", "baud": 9600,
    "someFutureKey": {"nested": true}})";

} // namespace

TEST(ConnectionProfile, NewProfileTakesTheStartingPort)
{
    const std::pair<K, std::int64_t> cases[] = {
        {K::ssh, 22}, {K::serial, 22}, {K::raw, 23}, {K::telnet, 23}, {K::rlogin, 513}};
    for (auto [kind, port] : cases)
        EXPECT_EQ(profile(kind).port, port) << rawValue(kind);
    EXPECT_EQ(profile(K::ssh, 0).port, 0);

    auto p = profile(K::ssh);
    EXPECT_EQ(p.closeOnExit, CloseOnExit::clean);
    EXPECT_FALSE(p.terminal || p.logging || p.connection || p.serial);
    EXPECT_NE(p.id, profile(K::ssh).id);
}

TEST(ConnectionProfile, SelectProtocolCarriesUntouchedPorts)
{
    struct Case {
        K from;
        std::int64_t port;
        K to;
        std::int64_t expected;
    };
    const Case cases[] = {
        {K::ssh, 22, K::telnet, 23},  {K::ssh, 2222, K::telnet, 2222}, {K::serial, 0, K::ssh, 22},
        {K::serial, 22, K::ssh, 22},  {K::serial, 22, K::rlogin, 513}, {K::ssh, 22, K::serial, 22},
        {K::rlogin, 513, K::raw, 23}, {K::telnet, 23, K::raw, 23},     {K::serial, 0, K::serial, 22},
        {K::raw, 22, K::telnet, 22},
    };
    for (const auto &c : cases) {
        auto p = profile(c.from, c.port);
        p.connection = ConnectionOptions();
        auto before = p;
        p.selectProtocol(c.to);
        EXPECT_EQ(p.kind, c.to);
        EXPECT_EQ(p.port, c.expected) << rawValue(c.from) << " " << c.port << " to " << rawValue(c.to);
        // Only kind and port change.
        before.kind = p.kind;
        before.port = p.port;
        EXPECT_EQ(p, before);
    }
}

TEST(ConnectionProfile, DisplayNameFallsBackToTheHostForBlankNames)
{
    struct Case {
        const char *name, *host, *shown;
    };
    const Case cases[] = {
        {"  ", "h", "h"}, {"\t\u3000", "h", "h"}, {" work ", "h", " work "},
        {"", "", ""},     {"\n", "h", "\n"},      {"work", "h", "work"},
    };
    for (const auto &c : cases) {
        auto p = ConnectionProfile(c.name, K::ssh, c.host, std::nullopt, "", "", 0);
        EXPECT_EQ(p.displayName(), c.shown) << "[" << c.name << "]";
    }
}

TEST(ConnectionProfile, AbsentRecordsReadAsDefaultsYetDifferUnderEquality)
{
    auto p = profile(K::ssh);
    auto q = p;
    q.setConnectionOptions(ConnectionOptions());
    EXPECT_NE(p, q);
    EXPECT_EQ(p.connectionOptions(), q.connectionOptions());
    EXPECT_EQ(p.serialOptions(), SerialOptions());
    EXPECT_EQ(p.terminalOptions(), TerminalOptions());
    EXPECT_EQ(p.loggingOptions(), LoggingOptions());

    LoggingOptions l;
    l.mode = SessionLogMode::raw;
    p.setLoggingOptions(l);
    EXPECT_EQ(p.logging, l);

    // Copies never share nested state.
    auto copy = p;
    copy.logging->path = "/elsewhere";
    EXPECT_EQ(p.logging->path, "");
}

TEST(ConnectionProfile, JsonFormOfANewProfile)
{
    auto p = profile(K::telnet);
    Json j = p.toJson();
    EXPECT_EQ(j, Json({{"id", p.id.text()},
                       {"name", "work"},
                       {"kind", "Telnet"},
                       {"host", "host.example"},
                       {"port", 23},
                       {"username", "me"},
                       {"privateKeyPath", ""},
                       {"closeOnExit", "Only on clean exit"},
                       {"baud", 9600}}));
}

TEST(ConnectionProfile, MissingCloseOnExitStaysAbsentAndUnknownKeysAreDropped)
{
    auto p = ConnectionProfile::fromJson(json(minimalProfile));
    EXPECT_EQ(p.closeOnExit, std::nullopt);
    EXPECT_EQ(p.id.text(), "00000000-0000-0000-0000-000000000001");
    Json again = p.toJson();
    EXPECT_FALSE(again.contains("closeOnExit"));
    EXPECT_FALSE(again.contains("someFutureKey"));
    EXPECT_EQ(ConnectionProfile::fromJson(again), p);
}

TEST(ConnectionProfile, UnreadableProfiles)
{
    const std::pair<const char *, Json> edits[] = {
        {"kind", "ssh"},
        {"port", "22"},
        {"port", 22.5},
        {"baud", nullptr},
        {"id", "not-a-uuid"},
        {"name", 5},
        {"closeOnExit", "always"},
        {"terminal", "none"},
        {"logging", Json::object()},
        {"serial", json(R"({"dataBits": 8})")},
        {"connection", json(R"({"addressFamily": "IPv5"})")},
    };
    for (const auto &[key, value] : edits) {
        Json j = json(minimalProfile);
        j[key] = value;
        EXPECT_THROW(ConnectionProfile::fromJson(j), DecodingError) << key << " = " << value;
    }
    for (const char *key : {"id", "name", "kind", "host", "port", "username", "privateKeyPath", "baud"}) {
        Json j = json(minimalProfile);
        j.erase(key);
        EXPECT_THROW(ConnectionProfile::fromJson(j), DecodingError) << key;
    }
    // Optional records given as null are absent.
    Json nulls = json(minimalProfile);
    nulls["terminal"] = nullptr;
    nulls["closeOnExit"] = nullptr;
    EXPECT_EQ(ConnectionProfile::fromJson(nulls).terminal, std::nullopt);
}

TEST(ConnectionProfile, AFullProfileReadsBackEqual)
{
    ConnectionProfile p("lab \u2014 serial", K::serial, "/dev/ttyUSB0", 0, "operator",
                        "/home/op/.ssh/id_ed25519", 115200);
    p.closeOnExit = CloseOnExit::never;
    TerminalOptions t;
    t.setNumericKeypadMode(NumericKeypadMode::nethack);
    t.colours[2] = 0x101010;
    t.initialDimensions = TerminalDimensions(120, 40);
    p.setTerminalOptions(t);
    LoggingOptions l;
    l.mode = SessionLogMode::printable;
    l.path = "/tmp/&H.log";
    p.setLoggingOptions(l);
    ConnectionOptions c;
    c.agentSource = AgentSource::environment;
    c.keepaliveSeconds = 30;
    c.proxy = ProxyOptions();
    c.forwardings.push_back(PortForwarding());
    p.setConnectionOptions(c);
    SerialOptions s;
    s.parity = SerialParity::even;
    s.flowControl = SerialFlowControl::xonXoff;
    p.setSerialOptions(s);

    // Through text, as the sessions file stores it.
    auto back = ConnectionProfile::fromJson(Json::parse(p.toJson().dump(2)));
    EXPECT_EQ(back, p);
}
