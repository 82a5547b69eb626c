/*
 * Shared helpers of the tests that build helper command lines from profiles: a profile with
 * changed connection options, and a well-formed host-key pin.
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

// "SHA256:" and 43 unpadded Base64 characters of a digest filled with `fill`.
inline std::string pin(std::uint8_t fill)
{
    return "SHA256:" + common::base64Encode(std::vector<std::uint8_t>(32, fill)).substr(0, 43);
}

} // namespace kit_test
