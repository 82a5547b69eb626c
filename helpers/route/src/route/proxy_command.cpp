/*
 * Expanding and starting the local proxy command (proxy_command.h). Everything the child needs
 * is built before fork, so between fork and exec it only makes system calls.
 */
#include "route/proxy_command.h"

#include "helper/helper_exit.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace route {

namespace {

struct Name {
    const char *pattern;
    const char *variable;
    std::string ProxyCommandValues::*value;
};

const Name names[] = {
    {"%proxyhost", "TRELK_PROXY_HOST", &ProxyCommandValues::proxyHost},
    {"%proxyport", "TRELK_PROXY_PORT", &ProxyCommandValues::proxyPort},
    {"%host", "TRELK_HOST", &ProxyCommandValues::host},
    {"%port", "TRELK_PORT", &ProxyCommandValues::port},
    {"%user", "TRELK_USER", &ProxyCommandValues::user},
    {"%pass", "TRELK_PASSWORD", &ProxyCommandValues::password},
};

char escaped(char c)
{
    switch (c) {
    case '\\': return '\\';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
    }
}

// The started command, hung up and reaped when the helper's statics go.
class StartedCommand {
public:
    ~StartedCommand()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGHUP);
        for (int i = 0; i < 40; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) != 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    void keep(pid_t pid) { pid_ = pid; }

private:
    pid_t pid_ = -1;
};

StartedCommand started;

[[noreturn]] void runCommand(int connection, char *const argv[], char *const envp[])
{
    // The helper ignores SIGPIPE, which exec would keep.
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    // The terminal's Ctrl-C is the helper's to handle (a console cancels its command and goes on
    // on the same connection); SIGTERM and SIGHUP still end the command. It stays in the helper's
    // process group, where the application's hang-up reaches it: in a background group of its
    // own, a command that asks on the terminal (a jump host's password) would be stopped there.
    struct sigaction ignored = {};
    ignored.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignored, nullptr);
    if (::dup2(connection, STDIN_FILENO) < 0 || ::dup2(connection, STDOUT_FILENO) < 0 ||
        ::close_range(3, ~0U, 0) != 0)
        ::_exit(127);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

} // namespace

ProxyCommand expandProxyCommand(const std::string &pattern, const ProxyCommandValues &values)
{
    ProxyCommand command;
    std::string &out = command.shellText;
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern[at] == '\\' && at + 1 < pattern.size() && escaped(pattern[at + 1])) {
            out += escaped(pattern[at + 1]);
            at += 2;
            continue;
        }
        if (pattern.compare(at, 2, "%%") == 0) {
            out += '%';
            at += 2;
            continue;
        }
        const Name *name = nullptr;
        for (const Name &candidate : names)
            if (pattern.compare(at, std::strlen(candidate.pattern), candidate.pattern) == 0) {
                name = &candidate;
                break;
            }
        if (!name) {
            out += pattern[at++];
            continue;
        }
        out += std::string("\"${") + name->variable + "}\"";
        command.variables[name->variable] = values.*(name->value);
        at += std::strlen(name->pattern);
    }
    return command;
}

int startProxyCommand(const ProxyCommand &command)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry)
        if (!command.variables.contains(std::string(*entry).substr(0, std::strcspn(*entry, "="))))
            environment.emplace_back(*entry);
    for (const auto &[name, value] : command.variables)
        environment.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shell = "/bin/sh", option = "-c", text = command.shellText;
    char *argv[] = {shell.data(), option.data(), text.data(), nullptr};

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw helper::FatalError(std::string("Unable to start the proxy command: ") + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid == 0)
        runCommand(ends[1], argv, envp.data());
    const int error = errno;
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        throw helper::FatalError(std::string("Unable to start the proxy command: ") + std::strerror(error));
    }
    started.keep(pid);
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return ends[0];
}

} // namespace route
