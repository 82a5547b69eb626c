/*
 * Reading children's terminals and auditing /proc for leftovers, for the process tests.
 */
#include "child_harness.h"

#include <tidewell/kx.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto child_deadline = std::chrono::seconds(10);

/* Appends whatever the master has now; false once it reports end (EIO after the last close). */
bool drain(int master, std::string &out, int timeout_ms)
{
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
        return true;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, size_t(n));
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

std::set<int> numbersIn(const char *dir)
{
    std::set<int> numbers;
    DIR *d = opendir(dir);
    if (!d)
        return numbers;
    const int own = dirfd(d);
    while (struct dirent *e = readdir(d)) {
        char *end;
        const long n = strtol(e->d_name, &end, 10);
        if (*end == '\0' && end != e->d_name && n != own)
            numbers.insert(int(n));
    }
    closedir(d);
    return numbers;
}

} // namespace

StringVector::StringVector(std::initializer_list<std::string> items) : items_(items)
{
    for (auto &s : items_)
        pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
}

ChildResult collectUntilExit(int master, int pid)
{
    ChildResult r;
    const auto deadline = Clock::now() + child_deadline;
    bool open = true;
    while (Clock::now() < deadline) {
        if (open)
            open = drain(master, r.output, 20);
        else
            usleep(20 * 1000);
        if (kx_process_poll(pid, &r.status) == 1) {
            // The child is gone; take what it left in the terminal's buffer.
            size_t before;
            do {
                before = r.output.size();
                open = open && drain(master, r.output, 50);
            } while (open && r.output.size() != before);
            return r;
        }
    }
    ADD_FAILURE() << "child " << pid << " did not exit; output so far: " << r.output;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return r;
}

std::string readUntil(int master, const std::string &marker)
{
    std::string out;
    const auto deadline = Clock::now() + child_deadline;
    while (out.find(marker) == std::string::npos && Clock::now() < deadline)
        if (!drain(master, out, 20))
            break;
    return out;
}

std::set<int> openDescriptors() { return numbersIn("/proc/self/fd"); }

std::set<int> childPids()
{
    std::set<int> children;
    for (int pid : numbersIn("/proc")) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // Fields after the parenthesised command name: state, then the parent's pid.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state;
        int ppid = 0;
        if (rest >> state >> ppid && ppid == getpid())
            children.insert(pid);
    }
    return children;
}

void ChildProcessTest::SetUp() { fds_before_ = openDescriptors(); }

void ChildProcessTest::TearDown()
{
    EXPECT_EQ(openDescriptors(), fds_before_) << "the test left a descriptor open";
    EXPECT_TRUE(childPids().empty()) << "the test left a child process behind";
}
