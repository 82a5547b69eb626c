/*
 * Starting and stopping the test's Xvfb, its authority cookie and its window manager, and running
 * the X client tools (xauth, xdotool, xprop) as child processes with the display in their environment.
 */
#include "x_display.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace app_test {

namespace {

std::string randomCookie()
{
    std::random_device device;
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        const unsigned byte = device() & 0xff;
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// The process's environment with `extra` ("NAME=value") replacing entries of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string> &extra)
{
    std::vector<std::string> all;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string key = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string &e : extra)
            replaced = replaced || e.starts_with(key);
        if (!replaced)
            all.push_back(text);
    }
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

std::vector<char *> pointers(std::vector<std::string> &texts)
{
    std::vector<char *> out;
    for (std::string &t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Starts `arguments` with its output going to `log` (or nowhere); -1 when it cannot start.
pid_t spawn(std::vector<std::string> arguments, std::vector<std::string> environment,
            const std::string &log = "/dev/null")
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(environment);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

bool succeeded(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string contents(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line written to `fd` (without its line end), or nothing when none comes in time or
// the writer ends first.
std::string readLine(int fd)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(20);
    std::string line;
    while (line.empty() || line.back() != '\n') {
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, int(left)) <= 0)
            return {};
        char c;
        if (read(fd, &c, 1) != 1)
            return {};
        line += c;
    }
    line.pop_back();
    return line;
}

// Xvfb takes a SIGTERM as a flag its loop reads when its wait for events ends; one that comes
// just before the wait begins is read only when the next timer fires, ten minutes later. So the
// signal goes again every 100 ms until the process ends (at most 30 s, then it is killed).
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(30);
    while (steady_clock::now() < deadline) {
        kill(pid, SIGTERM);
        for (int check = 0; check < 10; ++check) {
            const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
            if (reaped == pid || (reaped < 0 && errno != EINTR))
                return;
            usleep(10'000);
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

XDisplay::XDisplay() : authority_((folder_ / "Xauthority").string())
{
    const std::string cookie = randomCookie();
    const std::string log = (folder_ / "Xvfb.log").string();
    // The server loads every cookie of the file whatever display it names; the client's entry
    // for the real number is added once the server has picked it.
    if (!succeeded(spawn({"/usr/bin/xauth", "-q", "-f", authority_, "add", ":0", ".", cookie},
                         environmentWith({}), log)))
        throw std::runtime_error("xauth could not write the server's cookie: " + contents(log));

    int fds[2];
    if (pipe2(fds, 0) != 0)
        throw std::runtime_error("no pipe for the display number");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    server_ = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-auth", authority_, "-nolisten",
                     "tcp", "-noreset", "-screen", "0", "1280x800x24"},
                    environmentWith({}), log);
    close(fds[1]);
    const std::string number = server_ > 0 ? readLine(fds[0]) : std::string();
    close(fds[0]);
    if (number.empty()) {
        stop(server_);
        throw std::runtime_error("Xvfb did not start: " + contents(log));
    }
    name_ = ":" + number;
    if (!succeeded(spawn({"/usr/bin/xauth", "-q", "-f", authority_, "add", name_, ".", cookie},
                         environmentWith({}), log))) {
        stop(server_);
        throw std::runtime_error("xauth could not write the client's cookie: " + contents(log));
    }
    startWindowManager(log);
}

// openbox runs its start-up command once it manages the screen; the command's line in a FIFO
// says so. Its configuration is its default, whatever the user running the tests has.
void XDisplay::startWindowManager(const std::string &log)
{
    const std::string ready = (folder_ / "window-manager-ready").string();
    const int fifo =
        mkfifo(ready.c_str(), 0600) == 0 ? open(ready.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fifo >= 0)
        windowManager_ = spawn(
            {"/usr/bin/openbox", "--sm-disable", "--startup", "/bin/sh -c 'echo managing > " + ready + "'"},
            environmentWith({"DISPLAY=" + name_, "XAUTHORITY=" + authority_,
                             "XDG_CONFIG_HOME=" + folder_.path().string(),
                             "XDG_CACHE_HOME=" + folder_.path().string()}),
            log);
    const bool managing = windowManager_ > 0 && readLine(fifo) == "managing";
    if (fifo >= 0)
        close(fifo);
    if (!managing) {
        stop(windowManager_);
        stop(server_);
        throw std::runtime_error("openbox did not start: " + contents(log));
    }
}

// The window manager goes before its server.
XDisplay::~XDisplay()
{
    stop(windowManager_);
    stop(server_);
}

bool XDisplay::runClient(const std::string &program, const std::vector<std::string> &arguments,
                         const std::string &output) const
{
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid =
        spawn(command, environmentWith({"DISPLAY=" + name_, "XAUTHORITY=" + authority_}), output);
    return pid > 0 && succeeded(pid);
}

bool XDisplay::xdotool(const std::vector<std::string> &arguments) const
{
    return runClient("/usr/bin/xdotool", arguments, "/dev/null");
}

std::optional<std::string> XDisplay::xprop(const std::vector<std::string> &arguments) const
{
    const std::string output = (folder_ / "xprop.out").string();
    std::remove(output.c_str());
    if (!runClient("/usr/bin/xprop", arguments, output))
        return std::nullopt;
    return contents(output);
}

} // namespace app_test
