/*
 * pollWait: what a task (a helper's main thread, or a thread of the test's own process) is blocked
 * in, read from /proc: a poll(2) with a deadline, one without, or none. A wait that must last as
 * long as its peer stays away is a poll without a deadline; any bound it held, however long,
 * would show as one, so a test sees it without waiting for the bound to pass.
 */
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ostream>

namespace trelktest {

enum class PollWait { none, timed, untimed };

PollWait pollWait(pid_t pid, pid_t task);
// Waits up to `bound` for the task to block in poll; its wait then, or none.
PollWait awaitPollWait(pid_t pid, pid_t task, std::chrono::milliseconds bound);

std::ostream &operator<<(std::ostream &out, PollWait wait);

} // namespace trelktest
