/*
 * A task's poll read from /proc/PID/task/TID/syscall (poll_wait.h): the system call's number,
 * then its arguments in hex, while the task is blocked in it.
 */
#include "poll_wait.h"

#include <sys/syscall.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace trelktest {

PollWait pollWait(pid_t pid, pid_t task)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(task) + "/syscall");
    long number = -1;
    std::string fds, count, timeout;
    if (!(file >> number >> fds >> count >> timeout))
        return PollWait::none; // "running", or the task is gone
    const std::uint64_t third = std::stoull(timeout, nullptr, 16);
#ifdef SYS_poll
    if (number == SYS_poll) // int milliseconds, negative for none
        return static_cast<std::int32_t>(third) < 0 ? PollWait::untimed : PollWait::timed;
#endif
    if (number == SYS_ppoll) // a timespec, null for none
        return third == 0 ? PollWait::untimed : PollWait::timed;
    return PollWait::none;
}

PollWait awaitPollWait(pid_t pid, pid_t task, std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const PollWait wait = pollWait(pid, task);
        if (wait != PollWait::none || std::chrono::steady_clock::now() >= until)
            return wait;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::ostream &operator<<(std::ostream &out, PollWait wait)
{
    switch (wait) {
    case PollWait::none: return out << "no poll";
    case PollWait::timed: return out << "a poll with a deadline";
    case PollWait::untimed: return out << "a poll without a deadline";
    }
    return out;
}

} // namespace trelktest
