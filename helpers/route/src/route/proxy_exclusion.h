/*
 * Whether a destination goes through the configured proxy: localhost bypasses it unless the
 * session includes localhost, and an exclusion pattern (exact, "*suffix" or "prefix*",
 * compared without regard to case) makes a matching host bypass it. Used by proxy_client.cpp.
 */
#pragma once

#include "route/session_settings.h"

#include <string>

namespace route {

bool isLocalhost(const std::string &host);
bool proxyApplies(const ProxySettings &proxy, const std::string &host);

} // namespace route
