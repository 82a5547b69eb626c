/*
 * A change to a name just before the code under test opens it. This test program defines its own
 * open(), which passes every call on to the C library's; the next one of the armed path first
 * does what another process might have done just then.
 */
#pragma once

#include <functional>
#include <string>

namespace engine_test {

// The next open() of `path` (as the caller names it) runs `meanwhile` first, then opens.
void beforeNextOpenOf(const std::string &path, std::function<void()> meanwhile);

} // namespace engine_test
