/*
 * The independent ssh-keygen run (curve_signature.h) over ChildProcess: the feed thread writes
 * the input while this thread reads the output, so neither side can fill a pipe the other is
 * not draining; the read and the wait for the exit share one deadline.
 */
#include "app/verification/agent/curve_signature.h"

#include "app/process/child_process.h"
#include "app/tasks/worker_call.h"

#include "kit/base/profile_error.h"
#include "kit/files/posix_file.h"

#include <cerrno>
#include <poll.h>
#include <system_error>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace app::verification {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto exitPollStep = 5ms;

std::vector<std::string> keygenEnvironment(const std::optional<std::filesystem::path> &socket)
{
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "SSH_ASKPASS_REQUIRE=never",
                                         "SSH_ASKPASS=", "DISPLAY="};
    if (socket)
        environment.push_back("SSH_AUTH_SOCK=" + socket->string());
    return environment;
}

// The whole input written on a thread of its own, then the pipe closed. A child that ends
// without reading everything (EPIPE) just sees its input end there: its status decides the run.
class InputFeed {
public:
    InputFeed(kit::posix::Descriptor end, std::string_view input)
        : thread_([this, end = std::move(end), input]() mutable {
              error_ = writeToPipe(end.get(),
                                   {reinterpret_cast<const std::uint8_t *>(input.data()), input.size()});
              if (error_ == EPIPE)
                  error_ = 0;
              try {
                  end.close("Cannot close the input of ssh-keygen");
              } catch (const std::system_error &error) {
                  if (!error_)
                      error_ = error.code().value();
              }
          })
    {
    }
    InputFeed(const InputFeed &) = delete;
    InputFeed &operator=(const InputFeed &) = delete;
    ~InputFeed() { join(); }

    // Waits for the thread; then throws its write or close error.
    void finish()
    {
        join();
        if (error_)
            kit::posix::throwErrno(error_, "Cannot write the input of ssh-keygen");
    }

private:
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    int error_ = 0;
    std::thread thread_;
};

// Everything up to end of file, or nothing once the deadline has passed.
std::optional<std::string> readBefore(int fd, Clock::time_point deadline)
{
    std::string output;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms)
            return std::nullopt;
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR)
            kit::posix::throwErrno(errno, "Cannot read the output of ssh-keygen");
        if (polled <= 0)
            continue;
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            return output;
        if (count > 0)
            output.append(buffer, static_cast<std::size_t>(count));
        else if (errno != EINTR)
            kit::posix::throwErrno(errno, "Cannot read the output of ssh-keygen");
    }
}

// The wait status once the child has exited, nothing once the deadline has passed.
std::optional<int> exitBefore(ChildProcess &child, Clock::time_point deadline)
{
    for (;;) {
        if (std::optional<int> status = child.poll())
            return status;
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(exitPollStep);
    }
}

std::string statusText(int waitStatus)
{
    return std::to_string(WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : WTERMSIG(waitStatus));
}

} // namespace

std::string curveSignatureFailure(std::string_view what)
{
    return "Independent curve signing/verification failed (" + std::string(what) + ")";
}

std::string runCurveSignature(const std::vector<std::string> &arguments, std::string_view input,
                              const std::optional<std::filesystem::path> &socket,
                              std::chrono::milliseconds deadline)
{
    const Clock::time_point until = Clock::now() + deadline;
    Pipe toChild = makePipe();
    Pipe fromChild = makePipe();
    ChildCommand command;
    command.executable = sshKeygenProgram().string();
    command.arguments = arguments;
    command.environment = keygenEnvironment(socket);
    command.streams = {toChild.readEnd.get(), fromChild.writeEnd.get(), ChildStreams::nullDevice};
    ChildProcess child = ChildProcess::start(command);
    // Only the child may hold these ends, or neither side would see end of file.
    toChild.readEnd.discard();
    fromChild.writeEnd.discard();

    // On every way out the child is terminated and reaped before the feed is joined: a child
    // that stopped reading would otherwise hold the feed's write for ever.
    struct Reaper {
        ChildProcess &child;
        ~Reaper() { child.terminate(); }
    };
    InputFeed feed(std::move(toChild.writeEnd), input);
    Reaper reaper{child};

    const std::optional<std::string> output = readBefore(fromChild.readEnd.get(), until);
    const std::optional<int> status = output ? exitBefore(child, until) : std::nullopt;
    if (!status)
        throw kit::ProfileError(curveSignatureFailure("timeout"));
    feed.finish();
    if (!ChildProcess::succeeded(*status))
        throw kit::ProfileError(curveSignatureFailure(statusText(*status)));
    return *output;
}

Task<std::string> curveSignature(std::vector<std::string> arguments, std::string input,
                                 std::optional<std::filesystem::path> socket)
{
    Task<std::string> run =
        onWorkerThread([arguments = std::move(arguments), input = std::move(input),
                        socket = std::move(socket)] { return runCurveSignature(arguments, input, socket); });
    co_return co_await run;
}

} // namespace app::verification
