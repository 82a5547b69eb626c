/*
 * A fake helper's script under python3 (python_fake_helper.h).
 */
#include "python_fake_helper.h"

#include "../../pty_reading.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace app_test {

using namespace std::chrono_literals;

PythonFakeHelper::PythonFakeHelper(const std::string &script, const std::string &argument)
{
    int channel[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
    int slave = -1;
    EXPECT_EQ(::openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
    const std::string variable = "TIDEWELL_EVENT_FD=" + std::to_string(channel[1]);
    const char *argv[] = {"/usr/bin/python3", "-u", "-c", script.c_str(), argument.c_str(), nullptr};
    const char *envp[] = {variable.c_str(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        // The helper's end stays open across exec.
        ::fcntl(channel[1], F_SETFD, 0);
        ::execve(argv[0], const_cast<char **>(argv), const_cast<char **>(envp));
        ::_exit(127);
    }
    ::close(slave);
    ::close(channel[1]);
    channel_ = channel[0];
}

PythonFakeHelper::~PythonFakeHelper()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    closeChannel();
    ::close(master_);
}

std::string PythonFakeHelper::terminalUntil(const std::string &text) { return readUntil(master_, text, 5s); }

void PythonFakeHelper::type(char byte) { EXPECT_EQ(::write(master_, &byte, 1), 1); }

std::optional<std::string> PythonFakeHelper::readChannel(std::chrono::milliseconds timeout)
{
    pollfd ready{channel_, POLLIN, 0};
    if (::poll(&ready, 1, int(timeout.count())) != 1)
        return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::read(channel_, buffer, sizeof buffer);
    return n > 0 ? std::optional<std::string>(std::string(buffer, std::size_t(n))) : std::nullopt;
}

bool PythonFakeHelper::channelEnds(std::chrono::milliseconds timeout)
{
    pollfd ready{channel_, POLLIN, 0};
    char byte = 0;
    return ::poll(&ready, 1, int(timeout.count())) == 1 && ::read(channel_, &byte, 1) == 0;
}

void PythonFakeHelper::send(const std::string &bytes)
{
    EXPECT_EQ(::write(channel_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
}

bool PythonFakeHelper::sentIsUnread() const
{
    // A stream socket pair charges what was sent (with its overhead) to the sender until the
    // peer reads it.
    int queued = -1;
    EXPECT_EQ(::ioctl(channel_, SIOCOUTQ, &queued), 0);
    return queued > 0;
}

void PythonFakeHelper::closeChannel()
{
    if (channel_ >= 0)
        ::close(channel_);
    channel_ = -1;
}

std::pair<std::string, int> PythonFakeHelper::finish()
{
    const std::string rest = readUntil(master_, "\x01never printed", 5s);
    int status = -1;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return {rest, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::pair<std::string, int> PythonFakeHelper::answerAndFinish(const std::optional<std::string> &reply)
{
    if (reply)
        send(*reply);
    closeChannel();
    return finish();
}

} // namespace app_test
