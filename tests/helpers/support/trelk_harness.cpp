/*
 * trelk test support (trelk_harness.h).
 */
#include "trelk_harness.h"
#include "../../shared/test_paths.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace trelktest {

namespace {

std::string makeTempDir(const std::string &prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void removeTree(const std::string &path)
{
    std::string command = "rm -rf '" + path + "'";
    (void)!std::system(command.c_str());
}

std::vector<char *> cStrings(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (auto &t : texts)
        pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::optional<int> reap(pid_t pid, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

} // namespace

bool asleep(pid_t pid)
{
    bool found = false;
    std::error_code error;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("State:")) {
                if (line.find("S (sleeping)") == std::string::npos)
                    return false;
                found = true;
            }
    }
    return found;
}

long processorTicks(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; i++) // from the state (field 3) on, up to utime (14) and stime (15)
        fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

std::string whileServing(HelperProcess &helper, std::function<std::string()> client)
{
    auto done = std::async(std::launch::async, std::move(client));
    auto finished = [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    helper.waitUntil(finished, 60000);
    return finished() ? done.get() : "<never finished>";
}

std::string helperPath(const std::string &name)
{
    return test_support::binaryDir() + "/libexec/kestrune/" + name;
}

std::string trelkPath() { return helperPath("trelk"); }

std::string pastedLines()
{
    std::string text;
    for (int line = 0; line < 256; line++)
        text += std::string(63, 'x') + '\r';
    return text;
}

void writeDefaultSettings(const std::string &storage, const std::vector<std::string> &lines)
{
    mkdir((storage + "/sessions").c_str(), 0700);
    std::ofstream file(storage + "/sessions/Default%20Settings");
    file << "Present=1\n";
    for (const auto &line : lines)
        file << line << "\n";
}

PeerServer::PeerServer(const std::string &mode, const std::vector<std::string> &arguments,
                       const std::string &script)
    : folder_(makeTempDir("trelk-peer-"))
{
    std::vector<std::string> argv{"/usr/bin/python3", test_support::testData() + "/" + script, mode,
                                  "--report", reportPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        auto pointers = cStrings(argv);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    port_ = std::atoi(line.c_str());
}

PeerServer::~PeerServer()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    removeTree(folder_); // with the report the server may have been writing when it was killed
}

nlohmann::json PeerServer::report(int timeoutMs)
{
    if (pid_ > 0) {
        if (!reap(pid_, timeoutMs))
            kill(pid_, SIGKILL), waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return peek();
}

nlohmann::json PeerServer::peek() const
{
    std::ifstream file(reportPath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str().empty() ? nlohmann::json::object() : nlohmann::json::parse(text.str());
}

HelperProcess::HelperProcess(const std::string &program, const std::vector<std::string> &arguments,
                             const Environment &environment, bool withChannel)
    : storage_(makeTempDir("trelk-test-"))
{
    Environment env;
    for (char **e = environ; *e; e++) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos && entry.rfind("TIDEWELL_", 0) != 0)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["ZIVADURO"] = storage_;
    env["TERM"] = "xterm-256color";
    int pair[2] = {-1, -1};
    if (withChannel) {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
            throw std::runtime_error("socketpair failed");
        fcntl(pair[0], F_SETFD, FD_CLOEXEC);
        fcntl(pair[0], F_SETFL, O_NONBLOCK);
        env["TIDEWELL_EVENT_FD"] = std::to_string(pair[1]);
        channel_ = std::make_unique<kit::HelperEventChannel>(pair[0], pair[1]);
    }
    for (const auto &[key, value] : environment)
        env[key] = value;

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp;
    for (const auto &[key, value] : env)
        envp.push_back(key + "=" + value);
    auto argPointers = cStrings(argv);
    auto envPointers = cStrings(envp);

    int slave = -1;
    winsize size{30, 100, 0, 0};
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2)
            ::close(slave);
        ::close(master_);
        execve(argPointers[0], argPointers.data(), envPointers.data());
        _exit(127);
    }
    ::close(slave);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    if (channel_)
        channel_->closeChild();
}

HelperProcess::~HelperProcess()
{
    if (!status_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    removeTree(storage_);
}

void HelperProcess::type(const std::string &bytes)
{
    // All of it, as much as the terminal takes at a time, the helper's output served meanwhile.
    std::string_view left(bytes);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!left.empty() && std::chrono::steady_clock::now() < until) {
        ssize_t n = ::write(master_, left.data(), left.size());
        if (n > 0)
            left.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
            pump(20);
    }
}

int HelperProcess::openHelperSide(int flags) const
{
    // Opened for one use alone: kept open, it would keep the terminal from hanging up once the
    // helper has gone.
    char name[64];
    if (ptsname_r(master_, name, sizeof name) != 0)
        return -1;
    return ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | flags);
}

std::size_t HelperProcess::unreadInput() const
{
    const int side = openHelperSide(0);
    if (side < 0)
        return 0;
    int waiting = 0;
    if (::ioctl(side, FIONREAD, &waiting) != 0)
        waiting = 0;
    ::close(side);
    return static_cast<std::size_t>(waiting);
}

std::size_t HelperProcess::unreadOutput() const
{
    int waiting = 0;
    if (::ioctl(master_, FIONREAD, &waiting) != 0)
        waiting = 0;
    return static_cast<std::size_t>(waiting);
}

std::string HelperProcess::takeBackUnreadInput()
{
    const int side = openHelperSide(O_NONBLOCK);
    if (side < 0)
        throw std::runtime_error("the helper's side of the terminal cannot be opened");
    std::string taken;
    char buffer[4096];
    for (pollfd ready{side, POLLIN, 0}; ::poll(&ready, 1, 100) == 1;) {
        const ssize_t n = ::read(side, buffer, sizeof buffer);
        if (n <= 0)
            break;
        taken.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(side);
    return taken;
}

std::optional<std::size_t> HelperProcess::typeUntilRefused(std::size_t limit)
{
    const std::string chunk(65536, 'a');
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t total = 0;
    while (total < limit) {
        pollfd p{master_, POLLOUT, 0};
        if (::poll(&p, 1, 100) == 0 && holdsInputBack())
            return total;
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        ssize_t n = ::write(master_, chunk.data(), chunk.size());
        if (n > 0)
            total += static_cast<std::size_t>(n);
        char sink[65536];
        while (::read(master_, sink, sizeof sink) > 0) {
        }
    }
    return total;
}

bool HelperProcess::holdsInputBack() const
{
    // Asleep with its terminal full, a helper that reads the terminal would be woken: it is
    // then runnable, never asleep, however long a loaded machine keeps it waiting.
    if (!asleep(pid_))
        return false;
    pollfd p{master_, POLLOUT, 0};
    return ::poll(&p, 1, 300) == 0 && asleep(pid_);
}

void HelperProcess::pump(int timeoutMs)
{
    const bool events = channel_ && channel_->parent() >= 0 && !eventsHeld_;
    std::vector<pollfd> fds;
    if (readingTerminal_)
        fds.push_back({master_, POLLIN, 0});
    if (events)
        fds.push_back({channel_->parent(), POLLIN, 0});
    ::poll(fds.data(), fds.size(), timeoutMs);
    char buffer[65536];
    ssize_t n;
    while (readingTerminal_ && (n = ::read(master_, buffer, sizeof buffer)) > 0)
        output_.append(buffer, static_cast<std::size_t>(n));
    if (events) {
        for (auto &message : channel_->poll()) {
            messages_.push_back(message);
            if (onMessage)
                onMessage(message, *channel_);
        }
    }
}

void HelperProcess::resize(int columns, int rows)
{
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
}

bool HelperProcess::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pump(20);
    }
    return true;
}

bool HelperProcess::waitForOutput(const std::string &needle, int timeoutMs)
{
    return waitUntil([&] { return output_.find(needle) != std::string::npos; }, timeoutMs);
}

bool HelperProcess::exited()
{
    int status = 0;
    rusage usage{};
    if (!status_ && wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        peakResidentKiB_ = usage.ru_maxrss;
    }
    return status_.has_value();
}

std::optional<int> HelperProcess::waitExit(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!status_) {
        pump(20);
        if (exited())
            break;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
    }
    for (int i = 0; i < 5; i++)
        pump(10); // what the helper wrote just before it ended
    return status_;
}

void HelperProcess::hangUp() { kill(pid_, SIGHUP); }

void HelperProcess::closeTerminal()
{
    ::close(master_);
    master_ = -1;
    readingTerminal_ = false;
}

} // namespace trelktest
