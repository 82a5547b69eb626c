/*
 * Reading what a child on a pseudo-terminal wrote, from the non-blocking master, in tests.
 */
#pragma once

#include <chrono>
#include <string>

namespace app_test {

// Reads from fd until the text read so far contains `wanted` or the timeout passes; returns
// everything read.
std::string readUntil(int fd, const std::string &wanted, std::chrono::milliseconds timeout);

// True while /proc lists the pid (a zombie is still listed).
bool processListed(int pid);

} // namespace app_test
