/*
 * ChildProcess: the one way the application starts a plain child (no pseudo-terminal). The child
 * gets exactly the three descriptors it is given and nothing else, exactly the environment it is
 * given, default signal actions and an empty signal mask; it is waited for and stopped by its pid
 * alone. Pipes for it are close-on-exec from birth. The key tool's runner starts its generator here.
 */
#pragma once

#include "kit/files/posix_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <sys/types.h>

namespace app {

// Both ends close-on-exec, so no other child can inherit either.
struct Pipe {
    kit::posix::Descriptor readEnd;
    kit::posix::Descriptor writeEnd;
};

// pipe2 with O_CLOEXEC; throws std::system_error.
Pipe makePipe();

// What the child finds on descriptors 0, 1 and 2: a descriptor of the caller's (which stays the
// caller's to close), or the null device.
struct ChildStreams {
    static constexpr int nullDevice = -1;
    int input = nullDevice;
    int output = nullDevice;
    int error = nullDevice;
};

struct ChildCommand {
    std::string executable; // run as it stands, never looked up on PATH; also argv[0]
    std::vector<std::string> arguments; // argv[1] onwards, unchanged
    std::vector<std::string> environment; // "NAME=value" entries: the child's whole environment
    ChildStreams streams;
};

class ChildProcess {
public:
    // How long terminate() lets SIGTERM work before it sends SIGKILL.
    static constexpr int terminateGraceMilliseconds = 2000;

    // Starts the command; throws std::system_error with the platform's error when it cannot
    // (a missing or non-executable program included).
    static ChildProcess start(const ChildCommand &command);

    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) noexcept;
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    // A child still running is terminated and reaped: none outlives its owner.
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // Started and not yet reaped.
    bool running() const { return pid_ > 0; }

    // Blocks until the child has exited; its wait status. Once reaped, the same status again.
    int wait();
    // The wait status when the child has exited, nothing while it runs.
    std::optional<int> poll();
    // SIGTERM, then SIGKILL after the grace period if it is still there; reaps it either way.
    int terminate();

    // Exited by itself with status 0 (a signal is a failure).
    static bool succeeded(int waitStatus);

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    void reaped(int status);

    pid_t pid_ = -1;
    int status_ = 0;
};

// Waits for the child on a thread of its own and reaps it by its pid, sending it nothing: for a
// child that was asked to end and is given the time it needs to clean up after itself.
void reapWhenEnded(ChildProcess child);

// argv and envp views of the strings for the exec family; valid while the strings live.
std::vector<char *> nullTerminated(const std::vector<std::string> &texts);

// The sanitizers' options of this process ("ASAN_OPTIONS=...", "LSAN_OPTIONS=...",
// "UBSAN_OPTIONS=...", those set only), for a helper of a sanitizer build given an environment
// of its own: it then runs under the options (leak suppressions included) its parent runs under.
std::vector<std::string> sanitizerOptions();

// Writes every byte to a pipe without raising SIGPIPE, whatever the process does with that
// signal. Returns 0, or the error number of the failing write (EPIPE once the reader is gone).
int writeToPipe(int fd, std::span<const std::uint8_t> bytes);

// Reads until end of file; throws std::system_error on a read error.
std::string readToEnd(int fd);

} // namespace app
