/*
 * Guardian suite support (see guardian_process.h).
 */
#include "guardian_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../shared/core_files.h"
#include "../../shared/temp_dir.h"
#include "tidewell/agent_folder.h"
#include "../../shared/test_paths.h"

namespace guardian_test {

bool waitUntil(const std::function<bool()> &condition, milliseconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

uid_t anotherUser()
{
    EXPECT_EQ(geteuid(), 0u) << "the owner cases need root";
    const passwd *nobody = getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

std::string newUuid(bool lower_case)
{
    std::string uuid = test_support::readFile("/proc/sys/kernel/random/uuid");
    uuid.resize(tidewell::kAgentFolderUuidLength);
    for (char &c : uuid)
        c = static_cast<char>(lower_case ? std::tolower(c) : std::toupper(c));
    return uuid;
}

AgentFolder::AgentFolder() : AgentFolder(tidewell::kAgentFolderPrefix + newUuid()) {}

AgentFolder::AgentFolder(const std::string &path) : path_(path)
{
    EXPECT_EQ(mkdir(path_.c_str(), 0700), 0) << path_;
    EXPECT_EQ(chmod(path_.c_str(), 0700), 0) << path_;
}

AgentFolder::~AgentFolder() { test_support::run("rm -rf '" + path_ + "' '" + path_ + ".sigterm'"); }

std::string folderListing(const std::string &path)
{
    namespace fs = std::filesystem;
    std::vector<std::string> lines;
    auto describe = [&](const fs::path &entry) {
        struct stat st {};
        if (lstat(entry.c_str(), &st) != 0)
            return;
        std::ostringstream line;
        line << entry.string() << " type " << (st.st_mode & S_IFMT) << " mode " << std::oct
             << (st.st_mode & 07777) << std::dec << " owner " << st.st_uid << " links " << st.st_nlink
             << " size " << st.st_size;
        lines.push_back(line.str());
    };
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)))
        return "";
    describe(path);
    if (fs::is_directory(fs::symlink_status(path, error)))
        for (auto it = fs::recursive_directory_iterator(path, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error))
            describe(it->path());
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string &line : lines)
        out += line + "\n";
    return out;
}

namespace {

std::vector<char *> cStrings(std::vector<std::string> &strings)
{
    std::vector<char *> pointers;
    for (std::string &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string readWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The fields of /proc/PID/stat after the command name: state, then the parent's pid.
bool statFields(pid_t pid, char *state, pid_t *parent)
{
    std::string stat = readWhole("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 1));
    return static_cast<bool>(fields >> *state >> *parent);
}

std::vector<pid_t> allPids()
{
    std::vector<pid_t> pids;
    DIR *proc = opendir("/proc");
    if (proc == nullptr)
        return pids;
    while (dirent *entry = readdir(proc))
        if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            pids.push_back(std::atoi(entry->d_name));
    closedir(proc);
    return pids;
}

// In the forked child: the limits, mask, user and folder the guardian starts with.
bool startingState(const GuardianLaunch &launch, gid_t group)
{
    if (!test_support::allowCoreFiles())
        return false;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal_number : launch.blocked_signals)
        sigaddset(&blocked, signal_number);
    if (sigprocmask(SIG_SETMASK, &blocked, nullptr) != 0)
        return false;
    if (!launch.working_directory.empty() && chdir(launch.working_directory.c_str()) != 0)
        return false;
    return launch.user == 0 || (setgid(group) == 0 && setuid(launch.user) == 0);
}

} // namespace

GuardianProcess::GuardianProcess(const GuardianLaunch &launch)
{
    std::string program =
        launch.program.empty() ? test_support::builtPath(test_support::builtGuardian()) : launch.program;
    if (launch.user != 0) {
        copy_ = std::make_unique<test_support::ReachableCopy>(program);
        program = copy_->path();
    }
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> environment = launch.environment;
    std::vector<char *> argv = cStrings(arguments), envp = cStrings(environment);

    const passwd *account = launch.user == 0 ? nullptr : getpwuid(launch.user);
    const gid_t group = account ? account->pw_gid : 0;
    int lifeline[2], release[2] = {-1, -1};
    EXPECT_EQ(pipe2(lifeline, O_CLOEXEC), 0);
    if (launch.foreign_child) {
        EXPECT_EQ(pipe2(release, O_CLOEXEC), 0);
    }
    pid_ = fork();
    if (pid_ == 0) {
        if (launch.foreign_child && fork() == 0) { // blocks until the test ends it
            close(lifeline[1]);
            close(release[1]);
            char byte;
            while (read(release[0], &byte, 1) < 0) {
            }
            _exit(0);
        }
        if (!startingState(launch, group))
            _exit(125);
        dup2(lifeline[0], 0);
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        if (launch.inherit_extra_descriptor) {
            int leak[2];
            if (pipe(leak) != 0)
                _exit(125);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(125);
    }
    close(lifeline[0]);
    lifeline_ = lifeline[1];
    if (launch.foreign_child) {
        close(release[0]);
        foreign_release_ = release[1];
        waitUntil([&] { return !childrenOf(pid_).empty(); });
        std::vector<pid_t> children = childrenOf(pid_);
        foreign_child_ = children.empty() ? -1 : children.front();
    }
}

GuardianProcess::~GuardianProcess()
{
    if (running()) {
        for (pid_t child : childrenOf(pid_))
            kill(child, SIGKILL);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    closeLifeline();
    endForeignChild();
}

void GuardianProcess::writeLifeline(const std::string &bytes)
{
    ASSERT_EQ(write(lifeline_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void GuardianProcess::closeLifeline()
{
    if (lifeline_ >= 0)
        close(lifeline_);
    lifeline_ = -1;
}

bool GuardianProcess::lifelineDrained() const
{
    int unread = -1;
    return ioctl(lifeline_, FIONREAD, &unread) == 0 && unread == 0;
}

int GuardianProcess::waitExit(milliseconds limit)
{
    waitUntil([&] { return !running(); }, limit);
    return status_;
}

bool GuardianProcess::running()
{
    if (status_ != -1)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    status_ = status;
    return false;
}

pid_t GuardianProcess::waitForAgent(milliseconds limit) const
{
    pid_t agent = -1;
    waitUntil(
        [&] {
            for (pid_t child : childrenOf(pid_))
                if (child != foreign_child_)
                    agent = child;
            return agent > 0;
        },
        limit);
    return agent;
}

void GuardianProcess::endForeignChild()
{
    if (foreign_release_ >= 0)
        close(foreign_release_);
    foreign_release_ = -1;
}

int exitCode(int wait_status)
{
    return wait_status != -1 && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (pid_t pid : allPids()) {
        char state = 0;
        pid_t ppid = 0;
        if (statFields(pid, &state, &ppid) && ppid == parent)
            children.push_back(pid);
    }
    return children;
}

std::vector<pid_t> processesMentioning(const std::string &text)
{
    std::vector<pid_t> found;
    for (pid_t pid : allPids()) {
        std::string command_line = readWhole("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(command_line.begin(), command_line.end(), '\0', ' ');
        if (command_line.find(text) != std::string::npos)
            found.push_back(pid);
    }
    return found;
}

char processState(pid_t pid)
{
    char state = 0;
    pid_t ppid = 0;
    return statFields(pid, &state, &ppid) ? state : 0;
}

bool processAlive(pid_t pid)
{
    char state = processState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

std::uint64_t blockedStandardSignals(pid_t pid)
{
    const std::string status = readWhole("/proc/" + std::to_string(pid) + "/status");
    const std::string field = "\nSigBlk:\t";
    const size_t at = status.find(field);
    if (at == std::string::npos)
        return ~std::uint64_t{0};
    return std::stoull(status.substr(at + field.size(), 16), nullptr, 16) & 0x7fffffffu;
}

std::vector<std::string> procEntries(pid_t pid, const char *name)
{
    std::string text = readWhole("/proc/" + std::to_string(pid) + "/" + name);
    std::vector<std::string> entries;
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        entries.push_back(text.substr(start, end - start));
    return entries;
}

std::map<int, std::string> openDescriptors(pid_t pid)
{
    std::map<int, std::string> descriptors;
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR *fds = opendir(folder.c_str());
    if (fds == nullptr)
        return descriptors;
    while (dirent *entry = readdir(fds)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        char target[4096];
        ssize_t n = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target);
        descriptors[std::atoi(entry->d_name)] = n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
    }
    closedir(fds);
    return descriptors;
}

} // namespace guardian_test
