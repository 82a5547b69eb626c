/*
 * Program runs for the tests (see program_run.h), on fork and exec with two pipes.
 */
#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace sshtest {
namespace {

struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;
};

Child start(const std::string &path, const std::vector<std::string> &arguments)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return {};
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::vector<char *> argv{const_cast<char *>(path.c_str())};
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    child.in = in[1];
    child.out = out[0];
    return child;
}

int statusOf(int wait_status)
{
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

} // namespace

ProgramRun runProgram(const std::string &path, const std::vector<std::string> &arguments,
                      const std::string &input)
{
    Child child = start(path, arguments);
    ProgramRun run;
    if (child.pid < 0)
        return run;
    // The child may end before it has read everything (EPIPE then only ends the input).
    signal(SIGPIPE, SIG_IGN);
    for (size_t at = 0; at < input.size();) {
        ssize_t n = write(child.in, input.data() + at, input.size() - at);
        if (n <= 0)
            break;
        at += static_cast<size_t>(n);
    }
    close(child.in);
    char buf[65536];
    for (ssize_t n; (n = read(child.out, buf, sizeof buf)) > 0;)
        run.output.append(buf, static_cast<size_t>(n));
    close(child.out);
    int ws = 0;
    waitpid(child.pid, &ws, 0);
    run.status = statusOf(ws);
    return run;
}

ProgramRun runProgramWithIdleInput(const std::string &path, const std::vector<std::string> &arguments,
                                   int timeout_ms)
{
    Child child = start(path, arguments);
    ProgramRun run;
    if (child.pid < 0)
        return run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char buf[65536];
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{child.out, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        ssize_t n = read(child.out, buf, sizeof buf);
        if (n > 0)
            run.output.append(buf, static_cast<size_t>(n));
        else
            ended = true;
    }
    int ws = 0;
    if (ended) {
        waitpid(child.pid, &ws, 0);
        run.status = statusOf(ws);
    } else {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &ws, 0);
    }
    close(child.in);
    close(child.out);
    return run;
}

} // namespace sshtest
