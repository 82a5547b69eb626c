/*
 * Reading a signal set as /proc/PID/status prints it (SigIgn, SigBlk), for the tests of what a
 * child inherits.
 */
#pragma once

#include <cstdint>
#include <string>

namespace app_test {

// The standard signals 1-31 in the hexadecimal set that begins `text`. The C library keeps two
// signals of its own above them as the parent has them; those are not the application's to set.
inline std::uint64_t standardSignals(const std::string &text)
{
    return std::stoull(text.substr(0, 16), nullptr, 16) & 0x7fffffffu;
}

} // namespace app_test
