/*
 * What the private agent's tests share: the built guardian's folder, fake guardians written as
 * scripts into a helper folder of their own, tasks run to their end on the event loop, and the
 * processes the tests look for (alive, their command lines, their children).
 */
#pragma once

#include "app/tasks/task.h"

#include "../../kit/kit_test_support.h"

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace app {
class ManagedAgent;
} // namespace app

namespace agent_test {

// build/libexec/kestrune, where the real tidewell-agent is.
std::filesystem::path builtHelperFolder();

// A helper folder whose tidewell-agent is a /bin/sh script with this body.
class FakeGuardian {
public:
    explicit FakeGuardian(const std::string &script);
    const std::filesystem::path &folder() const { return folder_.path(); }

private:
    kit_test::TemporaryFolder folder_;
};

// Runs the event loop until the task has finished (at most 30 s); false if it did not.
bool finish(app::Task<> &task);

// The real guardian linked into `helperFolder` (the model's helper folder), then the agent
// started; whether it runs.
bool startWithBuiltGuardian(app::ManagedAgent &agent, const std::filesystem::path &helperFolder);

// The pid names a process that has not ended (a zombie counts as ended).
bool alive(pid_t pid);
// The pid names a process, perhaps one that ended and was not reaped yet.
bool exists(pid_t pid);
// The argument vector of a live process.
std::vector<std::string> commandLine(pid_t pid);
// The live processes whose parent is `pid`.
std::vector<pid_t> childrenOf(pid_t pid);
// The target of each of the process's descriptors, by descriptor number.
std::vector<std::pair<int, std::string>> descriptorsOf(pid_t pid);
// The permission bits of a path, not following a last symbolic link.
unsigned modeOf(const std::filesystem::path &path);

} // namespace agent_test
