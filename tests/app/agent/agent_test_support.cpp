/*
 * The agent tests' support (agent_test_support.h), over /proc.
 */
#include "agent_test_support.h"

#include "../qt_application.h"

#include "app/agent/managed_agent.h"
#include "../../shared/test_paths.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace agent_test {

using namespace std::chrono_literals;

std::filesystem::path builtHelperFolder()
{
    return std::filesystem::path(test_support::binaryDir()) / "libexec" / "kestrune";
}

FakeGuardian::FakeGuardian(const std::string &script)
{
    const std::filesystem::path program = folder_.path() / "tidewell-agent";
    std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

bool startWithBuiltGuardian(app::ManagedAgent &agent, const std::filesystem::path &helperFolder)
{
    std::filesystem::create_symlink(builtHelperFolder() / "tidewell-agent", helperFolder / "tidewell-agent");
    app::Task<> start = agent.start();
    return finish(start) && agent.running();
}

bool finish(app::Task<> &task)
{
    return app_test::waitUntil([&] { return task.isReady(); }, 30s);
}

namespace {

// A process that ends while its /proc file is read fails the read (ESRCH), and the stream
// buffer throws: that reads as nothing, as a process already gone does.
std::string readWhole(const std::filesystem::path &path)
{
    try {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::ios_base::failure &) {
        return {};
    }
}

// The state letter and the parent of /proc/<pid>/stat, after the parenthesised name.
bool statusOf(pid_t pid, char &state, pid_t &parent)
{
    const std::string stat = readWhole("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 1));
    return bool(fields >> state >> parent);
}

} // namespace

bool alive(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    return pid > 0 && statusOf(pid, state, parent) && state != 'Z' && state != 'X';
}

bool exists(pid_t pid) { return pid > 0 && std::filesystem::exists("/proc/" + std::to_string(pid)); }

std::vector<std::string> commandLine(pid_t pid)
{
    const std::string text = readWhole("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(text.substr(start, end - start));
    return words;
}

std::vector<pid_t> childrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char state = 0;
        pid_t parent = 0;
        const pid_t candidate = std::stoi(name);
        if (statusOf(candidate, state, parent) && parent == pid && alive(candidate))
            children.push_back(candidate);
    }
    return children;
}

std::vector<std::pair<int, std::string>> descriptorsOf(pid_t pid)
{
    std::vector<std::pair<int, std::string>> descriptors;
    std::error_code ignored;
    for (const auto &entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored))
        descriptors.emplace_back(std::stoi(entry.path().filename().string()),
                                 std::filesystem::read_symlink(entry.path(), ignored).string());
    std::sort(descriptors.begin(), descriptors.end());
    return descriptors;
}

unsigned modeOf(const std::filesystem::path &path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
}

} // namespace agent_test
