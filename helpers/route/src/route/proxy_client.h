/*
 * Opening the session's TCP connection, directly or through an HTTP CONNECT, SOCKS4 or SOCKS5
 * proxy or a stored local proxy command (proxy_command.h); proxy_exclusion.h decides which. Proxy credentials come from the stored settings or,
 * when the application answers authentication natively, from a proxy-scope authentication
 * request on the event channel. Refusals are FatalErrors. Used by the TCP backends.
 */
#pragma once

#include "helper/event_client.h"
#include "route/session_settings.h"

#include <string>

namespace route {

struct OpenedConnection {
    int fd = -1;
    std::string firstBytes; // what the proxy passed on after its own reply
};

OpenedConnection openConnection(helper::EventLoop &loop, helper::EventClient &events,
                                const SessionSettings &settings);

} // namespace route
