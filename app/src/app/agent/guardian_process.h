/*
 * GuardianProcess: the running agent guardian as ManagedAgent holds it: the child started through
 * ChildProcess, a pidfd on it whose readiness on the main thread says that it has ended, and its
 * reaping by its pid. The end is reported through a queued call, so whoever handles it may drop
 * this object. Dropping it never blocks and never kills: a guardian still running was asked to
 * end and is reaped on a background thread once it has cleaned up.
 */
#pragma once

#include "app/process/child_process.h"

#include "kit/files/posix_file.h"

#include <functional>
#include <memory>

#include <sys/types.h>

class QSocketNotifier;

namespace app {

class GuardianProcess {
public:
    // Called on the main thread once the guardian has ended and was reaped, with its exit status,
    // or the signal's number for a guardian that a signal ended.
    using Ended = std::function<void(int status)>;

    // Starts the command; throws std::system_error with the platform's error.
    static std::unique_ptr<GuardianProcess> start(const ChildCommand &command, Ended ended);

    GuardianProcess(const GuardianProcess &) = delete;
    GuardianProcess &operator=(const GuardianProcess &) = delete;
    ~GuardianProcess();

    pid_t pid() const { return child_.pid(); }
    // Not ended yet (reaped or not): asks the pidfd, reaps nothing.
    bool running() const;
    // SIGTERM while it runs.
    void terminate() const;

    // The status the Ended callback is given for a wait status.
    static int reportedStatus(int waitStatus);

private:
    GuardianProcess(ChildProcess child, kit::posix::Descriptor pidfd, Ended ended);
    void noticeEnd();

    ChildProcess child_;
    kit::posix::Descriptor pidfd_;
    Ended ended_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace app
