/*
 * The forwarding list of a Windows session ("PortForwardings") read into PortForwarding rules.
 * Only numeric ports and listeners a rule can express are taken; a list whose listeners would
 * collide, or whose meaning depends on name lookups, is refused whole for a separate review.
 */
#pragma once

#include "kit/records/port_forwarding.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

struct WindowsForwardingImport {
    // The rules in list order; the flags are the session's LocalPortAcceptAll and
    // RemotePortAcceptAll. Throws ProfileError: one of the list's sentences, or a rule's own
    // validation sentence.
    static std::vector<PortForwarding> parse(std::string_view value, bool localAcceptAll,
                                             bool remoteAcceptAll);

private:
    // 1 to 10 ASCII digits of 1 to 65535, leading zeros allowed.
    static std::int64_t numericPort(std::string_view text);
    // host:port or [IPv6]:port.
    static std::pair<std::string, std::int64_t> endpoint(std::string_view text);
};

} // namespace kit
