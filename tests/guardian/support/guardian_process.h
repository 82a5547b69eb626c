/*
 * Test support for the guardian suite: agent folders made the way the application makes them, the
 * built tidewell-agent as a child of the test holding its lifeline pipe, and what /proc tells
 * about the processes it starts.
 */
#pragma once

#include <sys/types.h>

#include "../../shared/built_programs.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace guardian_test {

using std::chrono::milliseconds;

// Generous bound for outcomes that come within a second or two.
inline constexpr milliseconds kPatience{15000};

// Polls condition every 10 ms until it holds or the limit has passed.
bool waitUntil(const std::function<bool()> &condition, milliseconds limit = kPatience);

// The user "nobody", for owner checks; those need the test to run as root (as CI does).
uid_t anotherUser();

// A fresh upper-case UUID (lower-case on request).
std::string newUuid(bool lower_case = false);

// A folder created with mode 0700 (whatever the umask) and removed with everything in it, and
// with the fake agent's "<path>.sigterm" marker, when the object goes away.
class AgentFolder {
public:
    AgentFolder(); // the prefix and an upper-case UUID
    explicit AgentFolder(const std::string &path); // any path, for names the guardian must refuse
    ~AgentFolder();
    AgentFolder(const AgentFolder &) = delete;
    AgentFolder &operator=(const AgentFolder &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    std::string socket() const { return file("agent.sock"); }

private:
    std::string path_;
};

// Every entry below path (path itself included) with its type, mode and owner, one line each,
// sorted; empty when path does not exist. Two equal listings mean nothing was touched.
std::string folderListing(const std::string &path);

struct GuardianLaunch {
    std::string program{}; // the built guardian unless set
    std::vector<std::string> arguments{}; // after argv[0]
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin"};
    bool inherit_extra_descriptor = false; // a descriptor without close-on-exec
    bool foreign_child = false; // the guardian starts with a child it did not make
    std::vector<int> blocked_signals{}; // the signal mask it starts with
    uid_t user = 0; // its real and effective user (root: the test's own), who runs a copy
    std::string working_directory{}; // the test's own unless set
};

// The guardian as a child of the test: standard input a pipe whose write end the test holds,
// standard output and error /dev/null, core files allowed without limit (as a user's shell may).
// Another user runs a copy of the program that it can reach wherever the build lies. Killed and
// reaped if still running at the end.
class GuardianProcess {
public:
    explicit GuardianProcess(const GuardianLaunch &launch);
    ~GuardianProcess();
    GuardianProcess(const GuardianProcess &) = delete;
    GuardianProcess &operator=(const GuardianProcess &) = delete;

    pid_t pid() const { return pid_; }
    void writeLifeline(const std::string &bytes);
    void closeLifeline();
    // True once the guardian has read everything written into the lifeline.
    bool lifelineDrained() const;
    // The wait status once the guardian has ended, or -1 when it is still running after limit.
    int waitExit(milliseconds limit = kPatience);
    bool running();
    // The agent child, once it exists (-1 after limit).
    pid_t waitForAgent(milliseconds limit = kPatience) const;
    // The child the guardian was started with (foreign_child), and its end on request.
    pid_t foreignChild() const { return foreign_child_; }
    void endForeignChild();

private:
    std::unique_ptr<test_support::ReachableCopy> copy_;
    pid_t pid_ = -1;
    int lifeline_ = -1;
    int foreign_release_ = -1;
    pid_t foreign_child_ = -1;
    int status_ = -1;
};

// The exit status of a wait status, or -1 when the process did not exit normally.
int exitCode(int wait_status);

std::vector<pid_t> childrenOf(pid_t parent);
// Processes whose command line mentions text (a folder path, say).
std::vector<pid_t> processesMentioning(const std::string &text);
bool processAlive(pid_t pid); // exists and is no zombie
// The signals 1-31 in the SigBlk set of /proc/PID/status (the C library keeps two of its own above).
std::uint64_t blockedStandardSignals(pid_t pid);
char processState(pid_t pid); // the state letter of /proc/PID/stat, 0 when gone
// The NUL-separated entries of /proc/PID/<name> ("cmdline", "environ").
std::vector<std::string> procEntries(pid_t pid, const char *name);
// The targets of /proc/PID/fd, by descriptor number.
std::map<int, std::string> openDescriptors(pid_t pid);

} // namespace guardian_test
