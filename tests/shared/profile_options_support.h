/*
 * Shared helpers of the tests that build helper command lines from profiles: a profile with
 * changed connection options, a forwarding rule, and a well-formed host-key pin.
 */
#pragma once

#include "bytes/base64.h"
#include "kit/records/connection_profile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit_test {

// `p` with fresh connection options changed by `change`.
template <typename Change>
kit::ConnectionProfile withOptions(kit::ConnectionProfile p, Change change)
{
    kit::ConnectionOptions c;
    change(c);
    p.connection = c;
    return p;
}

inline kit::PortForwarding forwardingRule(kit::ForwardingKind kind, kit::ForwardingBind bind,
                                          std::int64_t source = 8080, std::string host = "localhost",
                                          std::int64_t destination = 80)
{
    kit::PortForwarding f;
    f.kind = kind;
    f.bind = bind;
    f.sourcePort = source;
    f.destinationHost = std::move(host);
    f.destinationPort = destination;
    return f;
}

// "SHA256:" and 43 unpadded Base64 characters of a digest filled with `fill`.
inline std::string pin(std::uint8_t fill)
{
    return "SHA256:" + common::base64Encode(std::vector<std::uint8_t>(32, fill)).substr(0, 43);
}

} // namespace kit_test
