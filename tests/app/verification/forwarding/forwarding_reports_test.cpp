/*
 * How the forwarding self-tests read the helper's event lines, without a helper: a both-family
 * rule is ready only with exactly two started listeners of its kind (a failed one, a third family
 * or the other kind's lines do not count), a remote rule's "enabled" beats its "refused", and a
 * gateway listener counts only for its own port; and the gateway case list under its switches.
 */
#include "app/verification/forwarding/forwarding_reports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using app::verification::bothFamilyReport;
using Kind = kit::ForwardingKind;
using Bind = kit::ForwardingBind;

constexpr char local4[] = "Local port 127.0.0.1:4100 forwarding to 127.0.0.1:22";
constexpr char local6[] = "Local port [::1]:4100 forwarding to 127.0.0.1:22";
constexpr char socks4[] = "Local port 127.0.0.1:4102 SOCKS dynamic forwarding";
constexpr char socks6[] = "Local port [::1]:4102 SOCKS dynamic forwarding";
constexpr char enabled[] = "Remote port forwarding from [::]:4104 to 127.0.0.1:22 enabled";
constexpr char refused[] = "Remote port forwarding from [::]:4104 to 127.0.0.1:22 refused";

std::deque<kit::SessionEvent> events(const std::vector<std::string> &messages)
{
    std::deque<kit::SessionEvent> log;
    for (const std::string &message : messages)
        log.emplace_back(message, std::chrono::system_clock::now());
    return log;
}

TEST(ForwardingReports, bothFamilyReadinessByEventLines)
{
    const struct {
        const char *name;
        Kind kind;
        std::vector<std::string> lines;
        std::optional<bool> expected;
    } rows[] = {
        {"two local listeners", Kind::local, {"Access granted", local4, local6}, true},
        {"one local listener", Kind::local, {local4}, std::nullopt},
        {"a failed listener",
         Kind::local,
         {local4, "Local port [::1]:4100 forwarding to x failed: in use"},
         std::nullopt},
        {"a third family line",
         Kind::local,
         {local4, local6, "Local port 0.0.0.0:4100 forwarding to x"},
         std::nullopt},
        {"dynamic lines for a local rule", Kind::local, {socks4, socks6}, std::nullopt},
        {"two SOCKS listeners", Kind::dynamic, {socks4, socks6}, true},
        {"local lines for a dynamic rule", Kind::dynamic, {local4, local6}, std::nullopt},
        {"a line not at the start", Kind::dynamic, {socks4, std::string("x ") + socks6}, std::nullopt},
        {"remote enabled", Kind::remote, {enabled}, true},
        {"remote refused", Kind::remote, {refused}, false},
        {"enabled beats refused", Kind::remote, {refused, enabled}, true},
        {"nothing reported yet", Kind::remote, {local4, local6}, std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(bothFamilyReport(events(row.lines), row.kind), row.expected) << row.name;
}

TEST(ForwardingReports, gatewayListenerOnItsOwnPortOnly)
{
    using app::verification::localListenerStarted;
    EXPECT_TRUE(localListenerStarted(events({local4}), 4100));
    EXPECT_FALSE(localListenerStarted(events({local4}), 4101));
    EXPECT_FALSE(
        localListenerStarted(events({"Local port 127.0.0.1:4100 forwarding to x failed: in use"}), 4100));
    EXPECT_FALSE(localListenerStarted(events({socks4}), 4102));
}

TEST(ForwardingReports, gatewayCasesUnderTheTwoSwitches)
{
    const struct {
        bool ipv6;
        bool ipv6Only;
        std::vector<std::string> labels;
        std::vector<Bind> binds;
    } rows[] = {
        {false, false, {"loopback", "gateway"}, {Bind::loopbackIPv4, Bind::allIPv4}},
        {true,
         false,
         {"loopback", "gateway", "loopback6", "gateway6"},
         {Bind::loopbackIPv4, Bind::allIPv4, Bind::loopbackIPv6, Bind::allIPv6}},
        {true, true, {"loopback6", "gateway6"}, {Bind::loopbackIPv6, Bind::allIPv6}},
        {false, true, {}, {}},
    };
    for (const auto &row : rows) {
        std::vector<std::string> labels;
        std::vector<Bind> binds;
        for (const auto &entry : app::verification::gatewayCases(row.ipv6, row.ipv6Only)) {
            labels.push_back(entry.label);
            binds.push_back(entry.bind);
        }
        EXPECT_EQ(labels, row.labels) << row.ipv6 << row.ipv6Only;
        EXPECT_EQ(binds, row.binds) << row.ipv6 << row.ipv6Only;
    }
}

} // namespace
