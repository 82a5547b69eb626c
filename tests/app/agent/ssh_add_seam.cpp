/*
 * The test program's own sshAddProgram (ssh_add_seam.h): the linker takes it in place of the
 * library's, so the key loader runs whatever the current test names.
 */
#include "ssh_add_seam.h"

#include "app/agent/agent_key_loader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace agent_test {

namespace {

std::filesystem::path programInUse = "/usr/bin/ssh-add";

std::string quoted(const std::filesystem::path &path) { return "'" + path.string() + "'"; }

} // namespace

// A held call reads one line from the gate, a named pipe, which blocks until release() opens it
// and fills it with lines for every call to come.
// The listing runs in a subshell so that its redirection is not among the shell's descriptors.
FakeSSHAdd::FakeSSHAdd(const std::string &ending, bool held) : held_(held)
{
    const std::filesystem::path script = folder_ / "ssh-add";
    const std::filesystem::path gate = folder_ / "gate";
    if (held)
        ::mkfifo(gate.c_str(), 0600);
    std::string body = "#!/bin/sh\n"
                       "tr '\\0' '\\n' </proc/$$/environ >" +
                       quoted(folder_ / "environment") +
                       "\n"
                       "(ls -l /proc/$$/fd) >" +
                       quoted(folder_ / "descriptors") +
                       "\n"
                       "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --; } >>" +
                       quoted(folder_ / "calls") + "\n";
    if (held)
        body += "read -r ignored <" + quoted(gate) + "\n";
    body += ending + "\n";
    kit_test::writeFile(script, body);
    ::chmod(script.c_str(), 0700);
    programInUse = script;
}

FakeSSHAdd::~FakeSSHAdd()
{
    release();
    programInUse = "/usr/bin/ssh-add";
    if (gate_ >= 0)
        ::close(gate_);
}

void FakeSSHAdd::release()
{
    if (!held_ || gate_ >= 0)
        return;
    // Read and write: the open neither blocks nor waits for a reader, and the pipe stays open.
    gate_ = ::open((folder_ / "gate").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(gate_, 0);
    const std::string lines(1024, '\n');
    EXPECT_EQ(::write(gate_, lines.data(), lines.size()), ssize_t(lines.size()));
}

std::vector<std::vector<std::string>> FakeSSHAdd::calls() const
{
    std::vector<std::vector<std::string>> calls;
    std::vector<std::string> current;
    std::istringstream lines(kit_test::readFile(folder_ / "calls"));
    for (std::string line; std::getline(lines, line);) {
        if (line == "--") {
            calls.push_back(current);
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    return calls;
}

std::string FakeSSHAdd::environment() const { return kit_test::readFile(folder_ / "environment"); }
std::string FakeSSHAdd::descriptors() const { return kit_test::readFile(folder_ / "descriptors"); }

} // namespace agent_test

std::filesystem::path app::sshAddProgram() { return agent_test::programInUse; }
