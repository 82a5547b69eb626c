/*
 * Reading what a child on a pseudo-terminal wrote, from the non-blocking master, in tests.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace app_test {

// Reads from fd until the text read so far contains `wanted` or the timeout passes; returns
// everything read.
std::string readUntil(int fd, const std::string &wanted, std::chrono::milliseconds timeout);

// True while /proc lists the pid (a zombie is still listed).
bool processListed(int pid);

// How long /proc went on listing the pid, counted from now; nothing when it still does after
// the timeout.
std::optional<std::chrono::milliseconds> timeUntilUnlisted(int pid, std::chrono::milliseconds timeout);

} // namespace app_test
