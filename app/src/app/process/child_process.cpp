/*
 * ChildProcess (child_process.h) over posix_spawn: the descriptor map and closefrom are spawn file
 * actions and the signal state spawn attributes, so nothing runs between fork and exec but the C
 * library's own code. Waits name the pid; nothing here ever waits for any child.
 */
#include "app/process/child_process.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace app {

namespace {

using kit::posix::Descriptor;
using kit::posix::throwErrno;

// The status a child has when it can no longer be waited for (someone else reaped it).
constexpr int lostStatus = 255 << 8;

// Spawn file actions and attributes, destroyed on every way out.
class SpawnSetup {
public:
    SpawnSetup()
    {
        if (int error = posix_spawn_file_actions_init(&actions_))
            throwErrno(error, "Cannot prepare a child process");
        if (int error = posix_spawnattr_init(&attributes_)) {
            posix_spawn_file_actions_destroy(&actions_);
            throwErrno(error, "Cannot prepare a child process");
        }
    }
    ~SpawnSetup()
    {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // Descriptor `target` of the child is `source` (a copy above 2, so no earlier step of the map
    // can overwrite it), or the null device.
    void place(int target, int source)
    {
        int error = 0;
        if (source == ChildStreams::nullDevice) {
            error = posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", O_RDWR, 0);
        } else {
            const int copy = ::fcntl(source, F_DUPFD_CLOEXEC, 3);
            if (copy < 0)
                throwErrno(errno, "Cannot pass a descriptor to a child process");
            copies_[static_cast<std::size_t>(target)] = Descriptor(copy);
            error = posix_spawn_file_actions_adddup2(&actions_, copy, target);
        }
        if (error)
            throwErrno(error, "Cannot prepare a child process");
    }

    // Everything above 2 closed; every signal at its default action and none blocked (the
    // application ignores SIGPIPE, its children must not).
    void finish()
    {
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        int error = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        if (!error)
            error = posix_spawnattr_setsigdefault(&attributes_, &all);
        if (!error)
            error = posix_spawnattr_setsigmask(&attributes_, &none);
        if (!error)
            error = posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        if (error)
            throwErrno(error, "Cannot prepare a child process");
    }

    const posix_spawn_file_actions_t *actions() const { return &actions_; }
    const posix_spawnattr_t *attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    std::array<Descriptor, 3> copies_;
};

void sleepMilliseconds(long milliseconds)
{
    timespec interval{0, milliseconds * 1'000'000};
    while (::nanosleep(&interval, &interval) != 0 && errno == EINTR) {
    }
}

} // namespace

std::vector<char *> nullTerminated(const std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    pointers.reserve(texts.size() + 1);
    for (const std::string &text : texts)
        pointers.push_back(const_cast<char *>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> sanitizerOptions()
{
    std::vector<std::string> entries;
    for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char *value = std::getenv(name))
            entries.push_back(std::string(name) + "=" + value);
    return entries;
}

Pipe makePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throwErrno(errno, "Cannot create a pipe");
    return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

ChildProcess ChildProcess::start(const ChildCommand &command)
{
    SpawnSetup setup;
    setup.place(STDIN_FILENO, command.streams.input);
    setup.place(STDOUT_FILENO, command.streams.output);
    setup.place(STDERR_FILENO, command.streams.error);
    setup.finish();

    std::vector<std::string> argv{command.executable};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char *> argumentPointers = nullTerminated(argv);
    std::vector<char *> environmentPointers = nullTerminated(command.environment);
    pid_t pid = -1;
    if (int error = ::posix_spawn(&pid, command.executable.c_str(), setup.actions(), setup.attributes(),
                                  argumentPointers.data(), environmentPointers.data()))
        throwErrno(error, "Cannot start " + command.executable);
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept : pid_(other.pid_), status_(other.status_)
{
    other.pid_ = -1;
}

ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept
{
    if (this != &other) {
        if (running())
            terminate();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    if (running())
        terminate();
}

void ChildProcess::reaped(int status)
{
    status_ = status;
    pid_ = -1;
}

int ChildProcess::wait()
{
    while (running()) {
        int status = 0;
        const pid_t result = ::waitpid(pid_, &status, 0);
        if (result == pid_)
            reaped(status);
        else if (result < 0 && errno != EINTR)
            reaped(lostStatus);
    }
    return status_;
}

std::optional<int> ChildProcess::poll()
{
    if (running()) {
        int status = 0;
        pid_t result = -1;
        do
            result = ::waitpid(pid_, &status, WNOHANG);
        while (result < 0 && errno == EINTR);
        if (result == 0)
            return std::nullopt;
        reaped(result == pid_ ? status : lostStatus);
    }
    return status_;
}

int ChildProcess::terminate()
{
    if (!running())
        return status_;
    ::kill(pid_, SIGTERM);
    constexpr int step = 5;
    for (int waited = 0; waited < terminateGraceMilliseconds; waited += step) {
        if (std::optional<int> status = poll())
            return *status;
        sleepMilliseconds(step);
    }
    ::kill(pid_, SIGKILL);
    return wait();
}

void reapWhenEnded(ChildProcess child)
{
    if (child.running())
        std::thread([child = std::move(child)]() mutable { child.wait(); }).detach();
}

bool ChildProcess::succeeded(int waitStatus) { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }

int writeToPipe(int fd, std::span<const std::uint8_t> bytes)
{
    // SIGPIPE is blocked on this thread for the writes; one that a write raised is taken back
    // before the old mask returns, unless it was already pending for someone else.
    sigset_t pipeSignal;
    sigset_t previous;
    sigset_t pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);

    int error = 0;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            error = count < 0 ? errno : EIO;
            break;
        }
    }
    if (error == EPIPE && !wasPending) {
        const timespec noWait{0, 0};
        while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

std::string readToEnd(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0)
            bytes.append(buffer, static_cast<std::size_t>(count));
        else if (count == 0)
            return bytes;
        else if (errno != EINTR)
            throwErrno(errno, "Cannot read the output of a child process");
    }
}

} // namespace app
