/*
 * Whether a process is gone for good: reaped, not merely ended, since a zombie still answers a
 * signal 0. Shared by the app tests that start children.
 */
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <csignal>

namespace test_support {

inline bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

} // namespace test_support
