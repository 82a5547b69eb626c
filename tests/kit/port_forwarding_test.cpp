/*
 * PortForwarding: validation order and sentences, helper options and summaries row by row, the
 * bind table and the JSON form; formatServerEndpoint, which both of them write with.
 */
#include "kit/records/port_forwarding.h"
#include "kit/records/server_endpoint.h"

#include "../shared/profile_options_support.h"
#include "kit_test_support.h"

#include <gtest/gtest.h>

using namespace kit;
using kit_test::forwardingRule;
using kit_test::json;
using kit_test::profileErrorOf;
using Args = std::vector<std::string>;

namespace {

const std::string sourcePortError = "Choose a forwarding source port from 1 to 65535.";
const std::string destinationPortError = "Choose a forwarding destination port from 1 to 65535.";
const std::string hostError =
    "Use a forwarding destination host name or IP address without spaces, brackets or a port.";

} // namespace

TEST(ServerEndpoint, BracketsHostsWithColons)
{
    struct Case {
        const char *host;
        std::int64_t port;
        const char *text;
    };
    const Case cases[] = {
        {"server1", 22, "server1:22"},
        {"::1", 22, "[::1]:22"},
        {"[::1]", 22, "[::1]:22"},
        {"[server1]", 22, "server1:22"},
        {"fe80::1%en0", 2222, "[fe80::1%en0]:2222"},
        {"[abc", 22, "[abc:22"},
        {"[]", 22, ":22"},
        {"", 8080, ":8080"},
        {"host", -1, "host:-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatServerEndpoint(c.host, c.port), c.text) << c.host;
}

TEST(PortForwarding, NewRuleValidatesAndForwardsLocalPort8080)
{
    PortForwarding a, b;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.arguments(), (Args{"-L", "127.0.0.1:8080:localhost:80"}));
}

TEST(PortForwarding, ValidationOrderAndSentences)
{
    using K = ForwardingKind;
    using B = ForwardingBind;
    struct Case {
        PortForwarding f;
        std::string error;
    };
    const Case cases[] = {
        {forwardingRule(K::local, B::loopbackIPv4, 0, "bad host", 0), sourcePortError},
        {forwardingRule(K::remote, B::allBoth, 65536), sourcePortError},
        {forwardingRule(K::dynamic, B::loopbackIPv4, 0), sourcePortError},
        {forwardingRule(K::dynamic, B::loopbackIPv4, 1080, "", 0), "(no error)"},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "", 0), destinationPortError},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "localhost", 65536), destinationPortError},
        {forwardingRule(K::local, B::loopbackIPv4, 65535, "localhost", 1), "(no error)"},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, ""), hostError},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "::1"), "(no error)"},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "fe80::1%en0"), "(no error)"},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "my_host.example-1"), "(no error)"},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "[::1]"), hostError},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "-x"), hostError},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "a b"), hostError},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, "h\u00f6st"), hostError},
        {forwardingRule(K::local, B::loopbackIPv4, 8080, std::string(255, 'a')), "(no error)"},
        {forwardingRule(K::remote, B::loopbackIPv4, 8080, std::string(256, 'a')), hostError},
    };
    for (const auto &c : cases)
        EXPECT_EQ(profileErrorOf([&] { c.f.validate(); }), c.error) << c.f.summary().substr(0, 60);
}

TEST(PortForwarding, HelperOptionsPerKindAndBind)
{
    using K = ForwardingKind;
    using B = ForwardingBind;
    struct Case {
        K kind;
        B bind;
        Args expected;
    };
    const Case cases[] = {
        {K::local, B::loopbackIPv4, {"-L", "127.0.0.1:8080:localhost:80"}},
        {K::local, B::loopbackIPv6, {"-L", "[::1]:8080:localhost:80"}},
        {K::local, B::allIPv4, {"-L", "0.0.0.0:8080:localhost:80"}},
        {K::local, B::allIPv6, {"-L", "[::]:8080:localhost:80"}},
        {K::local, B::loopbackBoth, {"-L", "127.0.0.1:8080:localhost:80", "-L", "[::1]:8080:localhost:80"}},
        {K::local, B::allBoth, {"-L", "0.0.0.0:8080:localhost:80", "-L", "[::]:8080:localhost:80"}},
        {K::remote, B::loopbackIPv4, {"-R", "127.0.0.1:8080:localhost:80"}},
        {K::remote, B::allIPv6, {"-R", "[::]:8080:localhost:80"}},
        {K::remote, B::loopbackBoth, {"-R", "localhost:8080:localhost:80"}},
        {K::remote, B::allBoth, {"-R", ":8080:localhost:80"}},
        {K::dynamic, B::loopbackIPv4, {"-D", "127.0.0.1:1080"}},
        {K::dynamic, B::allBoth, {"-D", "0.0.0.0:1080", "-D", "[::]:1080"}},
    };
    for (const auto &c : cases) {
        auto f = forwardingRule(c.kind, c.bind, c.kind == K::dynamic ? 1080 : 8080);
        EXPECT_EQ(f.arguments(), c.expected) << rawValue(c.kind) << " " << rawValue(c.bind);
    }
    EXPECT_EQ(forwardingRule(K::local, B::loopbackIPv4, 2222, "::1", 22).arguments(),
              (Args{"-L", "127.0.0.1:2222:[::1]:22"}));
    EXPECT_EQ(profileErrorOf([] { forwardingRule(K::local, B::loopbackIPv4, 0).arguments(); }),
              sourcePortError);
}

TEST(PortForwarding, Summaries)
{
    using K = ForwardingKind;
    using B = ForwardingBind;
    struct Case {
        PortForwarding f;
        const char *summary;
    };
    const Case cases[] = {
        {forwardingRule(K::local, B::loopbackIPv4), "Local 127.0.0.1:8080 \u2192 localhost:80"},
        {forwardingRule(K::remote, B::allIPv6, 2222, "::1", 22), "Remote [::]:2222 \u2192 [::1]:22"},
        {forwardingRule(K::dynamic, B::loopbackIPv4, 1080), "SOCKS 127.0.0.1:1080"},
        {forwardingRule(K::dynamic, B::loopbackBoth, 1080), "SOCKS Loopback (both):1080"},
        {forwardingRule(K::local, B::allBoth), "Local All interfaces (both):8080 \u2192 localhost:80"},
        {forwardingRule(K::local, B::loopbackIPv6, 70000, "", -5), "Local [::1]:70000 \u2192 :-5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.f.summary(), c.summary);
}

TEST(PortForwarding, BindTable)
{
    using B = ForwardingBind;
    using F = AddressFamily;
    struct Row {
        B bind;
        const char *label;
        std::vector<F> families;
        bool otherHosts, both;
        std::vector<B> concrete;
    };
    const Row rows[] = {
        {B::loopbackIPv4, "127.0.0.1", {F::ipv4}, false, false, {B::loopbackIPv4}},
        {B::loopbackIPv6, "::1", {F::ipv6}, false, false, {B::loopbackIPv6}},
        {B::allIPv4, "0.0.0.0", {F::ipv4}, true, false, {B::allIPv4}},
        {B::allIPv6, "::", {F::ipv6}, true, false, {B::allIPv6}},
        {B::loopbackBoth,
         "Loopback (both)",
         {F::ipv4, F::ipv6},
         false,
         true,
         {B::loopbackIPv4, B::loopbackIPv6}},
        {B::allBoth, "All interfaces (both)", {F::ipv4, F::ipv6}, true, true, {B::allIPv4, B::allIPv6}},
    };
    auto cases = allCases<B>();
    ASSERT_EQ(cases.size(), std::size(rows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto &r = rows[i];
        EXPECT_EQ(cases[i], r.bind);
        EXPECT_EQ(rawValue(r.bind), r.label);
        EXPECT_EQ(listenerFamilies(r.bind), r.families) << r.label;
        EXPECT_EQ(allowsOtherHosts(r.bind), r.otherHosts) << r.label;
        EXPECT_EQ(isBoth(r.bind), r.both) << r.label;
        EXPECT_EQ(concreteBinds(r.bind), r.concrete) << r.label;
    }
    EXPECT_EQ(numericForwardingBinds, (std::array{B::loopbackIPv4, B::loopbackIPv6, B::allIPv4, B::allIPv6}));
    EXPECT_EQ(rawValue(ForwardingKind::dynamic), "Dynamic SOCKS");
}

TEST(PortForwarding, JsonRequiresAllSixKeys)
{
    auto f = forwardingRule(ForwardingKind::remote, ForwardingBind::allBoth, 2222, "::1", 22);
    Json j = f.toJson();
    EXPECT_EQ(j.size(), 6u);
    EXPECT_EQ(j["kind"], "Remote");
    EXPECT_EQ(j["bind"], "All interfaces (both)");
    EXPECT_EQ(j["id"], f.id.text());
    EXPECT_EQ(PortForwarding::fromJson(j), f);

    for (const char *key : {"id", "kind", "bind", "sourcePort", "destinationHost", "destinationPort"}) {
        Json missing = j;
        missing.erase(key);
        EXPECT_THROW(PortForwarding::fromJson(missing), DecodingError) << key;
    }
    Json dynamic = forwardingRule(ForwardingKind::dynamic, ForwardingBind::loopbackIPv4).toJson();
    dynamic.erase("destinationHost");
    EXPECT_THROW(PortForwarding::fromJson(dynamic), DecodingError);
    Json lowerCase = j;
    lowerCase["kind"] = "remote";
    EXPECT_THROW(PortForwarding::fromJson(lowerCase), DecodingError);
}
