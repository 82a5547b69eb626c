/*
 * Windows forwarding lists: markers, binds and directions of each entry, the refusals with their
 * sentences, the listener overlap across families and sides, the list limits, and the forced
 * remote family judged as python3's socket.inet_pton judges address literals.
 */
#include "kit/windows/windows_forwarding_import.h"

#include "kit_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace kit;
using kit_test::profileErrorOf;

namespace {

const std::string general =
    "PortForwardings requires at most 32 rules with supported numeric source binds or default-source "
    "policies and numeric ports. Service-name, escaped or arbitrary-interface rules need a separate "
    "migration workflow.";
const std::string wildcard = "PortForwardings uses a wildcard local source without LocalPortAcceptAll. "
                             "Review that listening policy separately before migration.";
const std::string forcedFamily =
    "PortForwardings has a forced remote destination family without a compatible "
    "IP literal. Per-rule hostname-family migration needs separate review.";
const std::string overlap =
    "PortForwardings has overlapping or duplicate listeners. Review that session separately.";

using B = ForwardingBind;
using K = ForwardingKind;

struct Expected {
    K kind;
    B bind;
    std::int64_t sourcePort;
    std::string destinationHost;
    std::int64_t destinationPort;
};

void expectRule(const PortForwarding &rule, const Expected &e, const std::string &context)
{
    EXPECT_EQ(rule.kind, e.kind) << context;
    EXPECT_EQ(rule.bind, e.bind) << context;
    EXPECT_EQ(rule.sourcePort, e.sourcePort) << context;
    EXPECT_EQ(rule.destinationHost, e.destinationHost) << context;
    EXPECT_EQ(rule.destinationPort, e.destinationPort) << context;
}

std::string rules(int count)
{
    std::string value;
    for (int i = 0; i < count; ++i)
        value += (i ? "," : "") + std::string("L") + std::to_string(9000 + i) + "=h:22";
    return value;
}

} // namespace

TEST(WindowsForwardingImport, EntriesBecomeRules)
{
    struct Case {
        std::string value;
        bool localAll, remoteAll;
        Expected rule;
    };
    const Case cases[] = {
        {"L8080=localhost:80", false, false, {K::local, B::loopbackBoth, 8080, "localhost", 80}},
        {"L8080=localhost:80", true, false, {K::local, B::allBoth, 8080, "localhost", 80}},
        {"AL8080=localhost:80", false, false, {K::local, B::loopbackBoth, 8080, "localhost", 80}},
        {"4L8080=localhost:80", false, false, {K::local, B::loopbackIPv4, 8080, "localhost", 80}},
        {"4L8080=localhost:80", true, false, {K::local, B::allIPv4, 8080, "localhost", 80}},
        {"6D1080", false, false, {K::dynamic, B::loopbackIPv6, 1080, "localhost", 80}},
        {"6D1080", true, false, {K::dynamic, B::allIPv6, 1080, "localhost", 80}},
        {"L1080=D", false, false, {K::dynamic, B::loopbackBoth, 1080, "localhost", 80}},
        {"D1080=", false, false, {K::dynamic, B::loopbackBoth, 1080, "localhost", 80}},
        {"L[::1]:8080=host:22", false, false, {K::local, B::loopbackIPv6, 8080, "host", 22}},
        {"L127.0.0.1:8080=host:22", false, false, {K::local, B::loopbackIPv4, 8080, "host", 22}},
        {"L0.0.0.0:8080=host:22", true, false, {K::local, B::allIPv4, 8080, "host", 22}},
        {"L[::]:8080=host:22", true, false, {K::local, B::allIPv6, 8080, "host", 22}},
        {"L48080=host:22", false, false, {K::local, B::loopbackBoth, 48080, "host", 22}},
        {"L08080=[::1]:00022", false, false, {K::local, B::loopbackBoth, 8080, "::1", 22}},
        {"R2222=example-host:22", false, false, {K::remote, B::loopbackBoth, 2222, "example-host", 22}},
        {"R2222=example-host:22", false, true, {K::remote, B::allBoth, 2222, "example-host", 22}},
        {"4R2222=10.0.0.1:22", false, false, {K::remote, B::loopbackBoth, 2222, "10.0.0.1", 22}},
        {"6R2222=[fe80::1]:22", false, true, {K::remote, B::allBoth, 2222, "fe80::1", 22}},
        {"R0.0.0.0:2222=h:22", false, false, {K::remote, B::allIPv4, 2222, "h", 22}},
    };
    for (const auto &c : cases) {
        auto parsed = WindowsForwardingImport::parse(c.value, c.localAll, c.remoteAll);
        ASSERT_EQ(parsed.size(), 1u) << c.value;
        expectRule(parsed[0], c.rule, c.value);
    }
    EXPECT_TRUE(WindowsForwardingImport::parse("", false, false).empty());
}

TEST(WindowsForwardingImport, RefusedEntries)
{
    const std::pair<std::string, std::string> cases[] = {
        {"L0.0.0.0:8080=host:22", wildcard},
        {"L[::]:8080=host:22", wildcard},
        {"D0.0.0.0:1080", wildcard},
        {"L192.168.1.5:8080=host:22", general},
        {"L[::2]:8080=host:22", general},
        {"Llocalhost:8080=host:22", general},
        {"6L127.0.0.1:8080=host:22", general},
        {"4L[::1]:8080=host:22", general},
        {"4R2222=example-host:22", forcedFamily},
        {"6R2222=10.0.0.1:22", forcedFamily},
        {"4R2222=[::1]:22", forcedFamily},
        {"L8080=host:ssh", general},
        {"L0=host:22", general},
        {"L65536=host:22", general},
        {"L12345678901=host:22", general},
        {"L8080=host", general},
        {"L8080", general},
        {"L8080=:22", general},
        {"L8080=a:b:22", general},
        {"L8080=[::1]22", general},
        {"L8080=[::1]", general},
        {"L8080=[host]:22", general},
        {"D1080=host:22", general},
        {"l8080=host:22", general},
        {"X8080=host:22", general},
        {"4", general},
        {"L8080=host:22=x", general},
        {"L8080=h\\x:22", general},
        {"L8080=host:22\t", general},
        {"L8080=ho\u200bst:22", general},
        {",", general},
        {"L8080=h:22,,", general},
        {",L8080=h:22", general},
        {rules(33), general},
        {std::string(16385, 'L'), general},
        {"L8080=a:1,4L8080=b:2", overlap},
        {"L8080=a:1,D8080", overlap},
        {"6L8080=a:1,L[::1]:8080=b:2", overlap},
        {"R8080=a:1,R127.0.0.1:8080=b:2", overlap},
    };
    for (const auto &[value, sentence] : cases)
        EXPECT_EQ(profileErrorOf([&] { WindowsForwardingImport::parse(value, false, false); }), sentence)
            << value;
}

TEST(WindowsForwardingImport, ListsThatPass)
{
    EXPECT_EQ(WindowsForwardingImport::parse(rules(32), false, false).size(), 32u);
    EXPECT_EQ(WindowsForwardingImport::parse("L8080=h:22,", false, false).size(), 1u);
    EXPECT_EQ(WindowsForwardingImport::parse("4L8080=a:1,6L8080=b:2", false, false).size(), 2u);
    auto sides = WindowsForwardingImport::parse("L8080=a:1,R8080=b:2,L8081=c:3", false, false);
    ASSERT_EQ(sides.size(), 3u);
    EXPECT_EQ(sides[1].kind, K::remote);
    EXPECT_EQ(sides[2].destinationHost, "c");
    EXPECT_NE(sides[0].id, sides[2].id);
}

TEST(WindowsForwardingImport, ForcedRemoteFamilyAgreesWithPythonInetPton)
{
    const std::vector<std::string> hosts = {"10.0.0.1",
                                            "0.0.0.0",
                                            "255.255.255.255",
                                            "256.1.1.1",
                                            "1.2.3",
                                            "010.0.0.1",
                                            "1.2.3.4 ",
                                            "::1",
                                            "::",
                                            "fe80::1",
                                            "::ffff:1.2.3.4",
                                            "1:2:3:4:5:6:7:8",
                                            "1:2:3:4:5:6:7:8:9",
                                            "1::2::3",
                                            "gg::1",
                                            "fe80::1%eth0",
                                            "example-host"};
    kit_test::TemporaryFolder folder;
    std::string script = "import socket,sys\n"
                         "for h in sys.stdin.read().split('\\n'):\n"
                         "  out=''\n"
                         "  for f in (socket.AF_INET, socket.AF_INET6):\n"
                         "    try: socket.inet_pton(f,h); out+='1'\n"
                         "    except OSError: out+='0'\n"
                         "  print(out)\n";
    kit_test::writeFile(folder / "oracle.py", script);
    std::string input;
    for (const auto &h : hosts)
        input += (input.empty() ? "" : "\n") + h;
    kit_test::writeFile(folder / "hosts.txt", input);
    std::string command =
        "python3 " + (folder / "oracle.py").string() + " < " + (folder / "hosts.txt").string();
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    for (const auto &host : hosts) {
        char line[16] = {};
        ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
        const bool v4 = line[0] == '1', v6 = line[1] == '1';
        const auto accepted = [&](const std::string &value) {
            return profileErrorOf([&] { WindowsForwardingImport::parse(value, false, false); }) ==
                   "(no error)";
        };
        EXPECT_EQ(accepted("4R2222=" + host + ":22"), v4) << host;
        EXPECT_EQ(accepted("6R2222=[" + host + "]:22"), v6) << host;
    }
    EXPECT_EQ(::pclose(pipe), 0);
}
