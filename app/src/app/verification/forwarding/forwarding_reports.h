/*
 * How the forwarding self-tests read the helper's reports in a session's event log: a "Local "
 * line per listener that started ("forwarding to" for a local rule, "SOCKS dynamic forwarding"
 * for a dynamic one; a line with "failed:" is one that did not), and for a remote rule one
 * "Remote port forwarding from " line ending " enabled" or " refused". Also the gateway
 * self-test's case list, which two environment switches choose.
 */
#pragma once

#include "kit/channel/session_event_log.h"
#include "kit/records/port_forwarding.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace app::verification {

// A both-family rule's listeners, as far as the events tell: true once a remote rule is enabled
// (which beats a refusal) or once exactly two listeners of a local or dynamic rule started;
// false for a refused remote rule; none while neither is reported.
std::optional<bool> bothFamilyReport(const std::deque<kit::SessionEvent> &events, kit::ForwardingKind kind);

// Whether a local rule's listener on `port` started.
bool localListenerStarted(const std::deque<kit::SessionEvent> &events, std::int64_t port);

struct GatewayCase {
    const char *label;
    kit::ForwardingBind bind;
};

// Loopback and all-interfaces IPv4, then with `ipv6` the same for IPv6; with `ipv6Only` the
// IPv6 cases alone (none unless `ipv6` too).
std::vector<GatewayCase> gatewayCases(bool ipv6, bool ipv6Only);

} // namespace app::verification
