/*
 * ChildProcess with /bin/sh and /usr/bin/env as children: exactly three descriptors however many
 * the parent leaks, the streams where they were asked for, the exact environment, default signal
 * actions and an empty mask whatever the parent set, statuses, termination with the SIGKILL
 * fallback, no child left by the destructor, and pipe writes that never raise SIGPIPE.
 */
#include "app/process/child_process.h"
#include "../../shared/process_gone.h"

#include "signal_mask.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

using app::ChildCommand;
using app::ChildProcess;
using app::ChildStreams;

// Runs the command with its output on a pipe; the output and the wait status.
struct Finished {
    std::string output;
    int status = 0;
};

Finished runToEnd(ChildCommand command, int input = ChildStreams::nullDevice)
{
    app::Pipe output = app::makePipe();
    command.streams.input = input;
    command.streams.output = output.writeEnd.get();
    ChildProcess child = ChildProcess::start(command);
    output.writeEnd.discard();
    Finished finished;
    finished.output = app::readToEnd(output.readEnd.get());
    finished.status = child.wait();
    return finished;
}

ChildCommand shell(const std::string &script)
{
    return {"/bin/sh", {"-c", script}, {"PATH=/usr/bin:/bin"}, {}};
}

// A signal disposition and the thread's mask changed for one test.
class SignalState {
public:
    SignalState()
    {
        previousPipe_ = std::signal(SIGPIPE, SIG_IGN);
        previousUser_ = std::signal(SIGUSR1, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &blocked, &previousMask_);
    }
    ~SignalState()
    {
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        std::signal(SIGUSR1, previousUser_);
        std::signal(SIGPIPE, previousPipe_);
    }

private:
    sighandler_t previousPipe_;
    sighandler_t previousUser_;
    sigset_t previousMask_;
};

TEST(ChildProcess, TheChildHoldsOnlyItsThreeDescriptorsWithDefaultSignals)
{
    // Descriptors the parent leaks without close-on-exec, on purpose.
    const int leakedFile = ::open("/dev/null", O_RDONLY);
    int leakedPipe[2];
    ASSERT_EQ(::pipe(leakedPipe), 0);
    const SignalState savedSignals;

    // The signal state is read by the shell's own process after exec: dash blocks every signal
    // around the vfork of a command, so a child reading /proc/$$/status may see that moment.
    const Finished finished = runToEnd(shell("ls /proc/$$/fd; readlink /proc/$$/fd/0 /proc/$$/fd/2;"
                                             "exec grep -E '^Sig(Blk|Ign)' /proc/self/status"));
    EXPECT_TRUE(ChildProcess::succeeded(finished.status));
    const std::string expected = "0\n1\n2\n/dev/null\n/dev/null\nSigBlk:\t0000000000000000\nSigIgn:\t";
    ASSERT_TRUE(finished.output.starts_with(expected)) << finished.output;
    EXPECT_EQ(app_test::standardSignals(finished.output.substr(expected.size())), 0u) << finished.output;
    for (int fd : {leakedFile, leakedPipe[0], leakedPipe[1]})
        ::close(fd);
}

TEST(ChildProcess, StreamsGoWhereTheyAreAsked)
{
    app::Pipe input = app::makePipe();
    ASSERT_EQ(::write(input.writeEnd.get(), "typed\n", 6), 6);
    input.writeEnd.discard();

    // Output and error on one pipe, in the order written.
    app::Pipe output = app::makePipe();
    ChildCommand command = shell("cat; echo problem >&2");
    command.streams = {input.readEnd.get(), output.writeEnd.get(), output.writeEnd.get()};
    ChildProcess child = ChildProcess::start(command);
    output.writeEnd.discard();
    EXPECT_EQ(app::readToEnd(output.readEnd.get()), "typed\nproblem\n");
    EXPECT_TRUE(ChildProcess::succeeded(child.wait()));

    // The null device reads as end of file.
    EXPECT_EQ(runToEnd(shell("read line || echo end of file")).output, "end of file\n");
}

TEST(ChildProcess, TheEnvironmentIsExactlyTheOneGiven)
{
    ::setenv("KESTRUNE_PARENT_ONLY", "1", 1);
    const Finished finished = runToEnd({"/usr/bin/env", {}, {"B=two words", "A=1", "EMPTY="}, {}});
    ::unsetenv("KESTRUNE_PARENT_ONLY");
    EXPECT_EQ(finished.output, "B=two words\nA=1\nEMPTY=\n");
}

TEST(ChildProcess, StatusesAndStartFailures)
{
    struct Case {
        const char *script;
        bool exited;
        int code; // exit status, or the signal
    };
    const Case cases[] = {
        {"exit 0", true, 0},
        {"exit 3", true, 3},
        {"kill -9 $$", false, SIGKILL},
    };
    for (const Case &c : cases) {
        const int status = runToEnd(shell(c.script)).status;
        ASSERT_EQ(WIFEXITED(status), c.exited) << c.script;
        EXPECT_EQ(c.exited ? WEXITSTATUS(status) : WTERMSIG(status), c.code) << c.script;
        EXPECT_EQ(ChildProcess::succeeded(status), c.exited && c.code == 0) << c.script;
    }

    // Never looked up on PATH: a bare name is a path relative to the working directory.
    for (const char *program : {"/nonexistent/program", "sh"}) {
        try {
            ChildProcess::start({program, {}, {"PATH=/bin"}, {}});
            ADD_FAILURE() << program << " started";
        } catch (const std::system_error &error) {
            EXPECT_EQ(error.code().value(), ENOENT) << program;
        }
    }
}

TEST(ChildProcess, PollWaitAndTerminateNameTheChild)
{
    app::Pipe output = app::makePipe();
    ChildCommand command = shell("echo ready; exec sleep 60");
    command.streams.output = output.writeEnd.get();
    ChildProcess child = ChildProcess::start(command);
    output.writeEnd.discard();
    char ready[6] = {};
    ASSERT_EQ(::read(output.readEnd.get(), ready, sizeof ready), 6);
    EXPECT_EQ(child.poll(), std::nullopt);
    EXPECT_TRUE(child.running());
    const pid_t pid = child.pid();

    const int status = child.terminate();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(child.running());
    EXPECT_TRUE(test_support::processGone(pid));
    EXPECT_EQ(child.wait(), status) << "a reaped child keeps its status";
    EXPECT_EQ(child.poll(), status);
}

TEST(ChildProcess, AChildThatIgnoresTerminationIsKilled)
{
    app::Pipe output = app::makePipe();
    ChildCommand command = shell("trap '' TERM; echo ready; while :; do read never; done");
    app::Pipe input = app::makePipe(); // never written: the loop blocks in read
    command.streams = {input.readEnd.get(), output.writeEnd.get(), ChildStreams::nullDevice};
    ChildProcess child = ChildProcess::start(command);
    output.writeEnd.discard();
    char ready[6] = {};
    ASSERT_EQ(::read(output.readEnd.get(), ready, sizeof ready), 6);

    const int status = child.terminate();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(ChildProcess, NoChildOutlivesItsOwner)
{
    pid_t pid = -1;
    {
        ChildProcess child = ChildProcess::start(shell("exec sleep 60"));
        pid = child.pid();
        ChildProcess moved = std::move(child);
        EXPECT_FALSE(child.running());
        EXPECT_EQ(moved.pid(), pid);
    }
    EXPECT_TRUE(test_support::processGone(pid));
}

TEST(ChildProcess, PipesAreCloseOnExecAndWritesNeverRaiseSigpipe)
{
    app::Pipe pipe = app::makePipe();
    for (int fd : {pipe.readEnd.get(), pipe.writeEnd.get()})
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);

    // With SIGPIPE at its default action this process would end if the write raised it.
    const sighandler_t previous = std::signal(SIGPIPE, SIG_DFL);
    pipe.readEnd.discard();
    const std::vector<std::uint8_t> bytes(100'000, 'x');
    EXPECT_EQ(app::writeToPipe(pipe.writeEnd.get(), bytes), EPIPE);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    std::signal(SIGPIPE, previous);

    app::Pipe open = app::makePipe();
    const std::vector<std::uint8_t> some(1000, 'y');
    EXPECT_EQ(app::writeToPipe(open.writeEnd.get(), some), 0);
    open.writeEnd.discard();
    EXPECT_EQ(app::readToEnd(open.readEnd.get()), std::string(1000, 'y'));
}

} // namespace
