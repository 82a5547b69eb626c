/*
 * lurne, vosk and trelk signalled after their body has ended: the connection refused, the fatal
 * line waits in the end's drain for a standard output (a full pipe) that nobody reads, a wait
 * without a deadline (it lasts as long as the reader stays away). SIGTERM, SIGINT and SIGHUP each
 * end the helper at once with status 1, and nothing the helper left registered is called once
 * its owner has gone (a sanitizer build reports it on standard error).
 */
#include "../shared/temp_dir.h"
#include "support/poll_wait.h"
#include "support/trelk_harness.h"

#include "kit/channel/helper_event_channel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A loopback port bound and never listened on: a connection to it is refused.
struct RefusingPort {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    RefusingPort()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
        port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
};

// A pipe filled to the brim, its reader never reading.
struct FullPipe {
    int fds[2] = {-1, -1};
    FullPipe()
    {
        EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        fcntl(fds[1], F_SETPIPE_SZ, 4096);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'f');
        while (::write(fds[1], filler.data(), filler.size()) > 0) {
        }
    }
    ~FullPipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

// The helper run with the pipe as its standard output, standard error to a file and an event
// channel whose frames are kept.
class Helper {
public:
    Helper(const std::string &program, const std::vector<std::string> &arguments, int output,
           const std::string &storage, const std::string &errors)
    {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        fcntl(pair[0], F_SETFD, FD_CLOEXEC);
        fcntl(pair[0], F_SETFL, O_NONBLOCK);
        channel_.emplace(pair[0], pair[1]);
        std::vector<std::string> environment;
        for (char **e = environ; *e; e++)
            if (!std::string(*e).starts_with("TIDEWELL_") && !std::string(*e).starts_with("ZIVADURO="))
                environment.push_back(*e);
        environment.push_back("ZIVADURO=" + storage);
        environment.push_back("TIDEWELL_EVENT_FD=" + std::to_string(pair[1]));
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto pointers = [](std::vector<std::string> &strings) {
            std::vector<char *> result;
            for (auto &s : strings)
                result.push_back(s.data());
            result.push_back(nullptr);
            return result;
        };
        auto argPointers = pointers(argv);
        auto envPointers = pointers(environment);
        pid_ = fork();
        if (pid_ == 0) {
            const int input = ::open("/dev/null", O_RDONLY);
            const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(input, 0);
            dup2(output, 1);
            dup2(error, 2);
            execve(argPointers[0], argPointers.data(), envPointers.data());
            _exit(127);
        }
        channel_->closeChild();
    }
    ~Helper()
    {
        if (!status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

    // Reads the channel until an event line holds `text`; false when none came within a minute.
    bool waitForEvent(const std::string &text)
    {
        const auto deadline = Clock::now() + std::chrono::minutes(1);
        while (Clock::now() < deadline && channel_->parent() >= 0) {
            pollfd p{channel_->parent(), POLLIN, 0};
            ::poll(&p, 1, 100);
            for (const auto &message : channel_->poll())
                if (auto *event = std::get_if<kit::HelperMessage::Event>(&message.value))
                    if (event->text.find(text) != std::string::npos)
                        return true;
        }
        return false;
    }

    // The exit status, or 128 + the signal that ended it; nothing when it has not ended in time.
    std::optional<int> waitExit(std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        for (int status = 0; Clock::now() < deadline;
             std::this_thread::sleep_for(std::chrono::milliseconds(2)))
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    std::optional<kit::HelperEventChannel> channel_;
    std::optional<int> status_;
};

TEST(HelperEndSignals, ASignalDuringTheEndsDrainEndsTheHelperAtOnce)
{
    struct Case {
        const char *program;
        int signal;
    };
    for (const Case c : {Case{"lurne", SIGTERM}, Case{"lurne", SIGINT}, Case{"lurne", SIGHUP},
                         Case{"vosk", SIGTERM}, Case{"vosk", SIGINT}, Case{"vosk", SIGHUP},
                         Case{"trelk", SIGTERM}, Case{"trelk", SIGINT}, Case{"trelk", SIGHUP}}) {
        SCOPED_TRACE(std::string(c.program) + ", " + strsignal(c.signal));
        test_support::TempDir storage;
        RefusingPort refusing;
        FullPipe output;
        const std::string port = std::to_string(refusing.port);
        const std::string program = c.program;
        const std::vector<std::string> arguments =
            program == "lurne" ? std::vector<std::string>{"-P", port, "-noagent", "127.0.0.1"}
            : program == "vosk"
                ? std::vector<std::string>{"-P", port, "-noagent", "127.0.0.1:/x", storage.file("copy")}
                : std::vector<std::string>{"-raw", "-P", port, "127.0.0.1"};
        const std::string errors = storage.file("errors");
        Helper helper(trelktest::helperPath(c.program), arguments, output.fds[1], storage.path(), errors);

        // The failure's event line goes out before its fatal line joins the terminal's queue,
        // which the full pipe holds: the body has ended, and its objects are gone.
        ASSERT_TRUE(helper.waitForEvent("Connection refused"));
        const trelktest::PollWait wait =
            trelktest::awaitPollWait(helper.pid(), helper.pid(), std::chrono::seconds(30));
        ASSERT_NE(wait, trelktest::PollWait::none) << "not waiting in its end";
        EXPECT_EQ(wait, trelktest::PollWait::untimed) << "the end's wait has a deadline";

        ASSERT_EQ(kill(helper.pid(), c.signal), 0);
        const auto signalled = Clock::now();
        const std::optional<int> status = helper.waitExit(std::chrono::seconds(10));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled);
        EXPECT_EQ(status, 1);
        EXPECT_LT(took, std::chrono::milliseconds(1000)) << took.count() << " ms from the signal to the exit";
        std::ifstream file(errors);
        const std::string reported((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(reported.find("Sanitizer"), std::string::npos) << reported;
    }
}

} // namespace
