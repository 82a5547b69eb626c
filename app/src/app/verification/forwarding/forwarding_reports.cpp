/*
 * The helper's forwarding reports as the self-tests read them (forwarding_reports.h).
 */
#include "app/verification/forwarding/forwarding_reports.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace app::verification {

namespace {

bool contains(std::string_view text, std::string_view piece)
{
    return text.find(piece) != std::string_view::npos;
}

bool startedLocalListener(std::string_view message, std::string_view report)
{
    return message.starts_with("Local ") && !contains(message, "failed:") && contains(message, report);
}

bool remoteReport(std::string_view message, std::string_view ending)
{
    return message.starts_with("Remote port forwarding from ") && message.ends_with(ending);
}

bool anyMessage(const std::deque<kit::SessionEvent> &events, const auto &holds)
{
    return std::any_of(events.begin(), events.end(),
                       [&holds](const kit::SessionEvent &event) { return holds(event.message); });
}

} // namespace

std::optional<bool> bothFamilyReport(const std::deque<kit::SessionEvent> &events, kit::ForwardingKind kind)
{
    if (kind == kit::ForwardingKind::remote) {
        if (anyMessage(events, [](std::string_view message) { return remoteReport(message, " enabled"); }))
            return true;
        if (anyMessage(events, [](std::string_view message) { return remoteReport(message, " refused"); }))
            return false;
        return std::nullopt;
    }
    const std::string_view report =
        kind == kit::ForwardingKind::dynamic ? "SOCKS dynamic forwarding" : "forwarding to";
    const auto started =
        std::count_if(events.begin(), events.end(), [report](const kit::SessionEvent &event) {
            return startedLocalListener(event.message, report);
        });
    return started == 2 ? std::optional<bool>(true) : std::nullopt;
}

bool localListenerStarted(const std::deque<kit::SessionEvent> &events, std::int64_t port)
{
    const std::string decimal = std::to_string(port);
    return anyMessage(events, [&decimal](std::string_view message) {
        return startedLocalListener(message, "forwarding to") && contains(message, decimal);
    });
}

std::vector<GatewayCase> gatewayCases(bool ipv6, bool ipv6Only)
{
    using Bind = kit::ForwardingBind;
    std::vector<GatewayCase> cases;
    if (!ipv6Only)
        cases = {{"loopback", Bind::loopbackIPv4}, {"gateway", Bind::allIPv4}};
    if (ipv6)
        cases.insert(cases.end(), {{"loopback6", Bind::loopbackIPv6}, {"gateway6", Bind::allIPv6}});
    return cases;
}

} // namespace app::verification
