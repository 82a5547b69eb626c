/*
 * formatServerEndpoint: the one text form of a host and port ("server1:22", "[::1]:22"), used by
 * forwarding arguments and summaries, the host-key and authentication sheets and the connection,
 * transfer and console code.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// A host in one pair of square brackets loses them; a host that then holds ":" is bracketed.
// The port is written in decimal, unchecked. Never fails.
std::string formatServerEndpoint(std::string_view host, std::int64_t port);

} // namespace kit
