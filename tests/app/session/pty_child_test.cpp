/*
 * PtyChild and the start-up descriptor check against real children: close-on-exec descriptors,
 * the hang-up with its delayed kill, reaping at destruction without leaving a zombie, and
 * dropping what the child has not read yet.
 */
#include "../pty_reading.h"
#include "../qt_application.h"

#include "app/session/pty_child.h"
#include "app/session/standard_descriptors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const std::string python = "/usr/bin/python3";

// A child that ignores the hang-up and says so once it does.
const std::string ignoresHangUp = "import signal, time\n"
                                  "signal.signal(signal.SIGHUP, signal.SIG_IGN)\n"
                                  "print('ready', flush=True)\n"
                                  "time.sleep(30)\n";

std::unique_ptr<app::PtyChild> startPython(const std::string &script, const std::string &argument = "")
{
    app_test::ensureApplication();
    auto child = std::make_unique<app::PtyChild>();
    EXPECT_EQ(child->start(python, {"python3", "-c", script, argument}, {"PATH=/usr/bin:/bin"}, 80, 24), 0);
    EXPECT_NE(app_test::readUntil(child->master(), "ready", 5s).find("ready"), std::string::npos);
    return child;
}

// Bytes written to the terminal that its reader has not read yet.
int unreadInput(int terminal)
{
    int queued = -1;
    ioctl(terminal, FIONREAD, &queued);
    return queued;
}

bool closeOnExec(int fd)
{
    const int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

} // namespace

TEST(StandardDescriptors, ClosedOnesAreOpenedBeforeAnythingElseTakesTheirNumbers)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(STDIN_FILENO);
        close(STDERR_FILENO);
        if (!app::ensureStandardDescriptors())
            _exit(1);
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
            if (fcntl(fd, F_GETFD) < 0)
                _exit(2);
        const int next = open("/dev/null", O_RDONLY | O_CLOEXEC);
        _exit(next > STDERR_FILENO ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PtyChild, HoldsCloseOnExecMasterAndSlaveAndEndsWithItsStatus)
{
    app_test::ensureApplication();
    app::PtyChild child;
    ASSERT_EQ(child.start("/bin/sh", {"sh", "-c", "echo started; exit 7"}, {}, 80, 24), 0);
    EXPECT_GE(child.master(), 3);
    EXPECT_GE(child.slave(), 3);
    EXPECT_TRUE(closeOnExec(child.master()));
    EXPECT_TRUE(closeOnExec(child.slave()));
    EXPECT_EQ(child.start("/bin/sh", {"sh"}, {}, 80, 24), EBUSY);

    EXPECT_NE(app_test::readUntil(child.master(), "started", 5s).find("started"), std::string::npos);
    std::optional<int> status;
    EXPECT_TRUE(app_test::waitUntil([&] { return (status = child.poll()).has_value(); }, 5s));
    EXPECT_EQ(status, 7);
    EXPECT_EQ(child.pid(), -1);
    child.closeDescriptors();
    child.closeDescriptors();
    EXPECT_EQ(child.master(), -1);
    EXPECT_EQ(child.slave(), -1);
}

TEST(PtyChild, HangUpEndsAnOrdinaryChildAtOnceAndKillsOneThatIgnoresItAfterOneSecond)
{
    struct Case {
        std::string script;
        int status;
        std::chrono::milliseconds earliest, latest;
    };
    const Case cases[] = {
        {"print('ready', flush=True)\nimport time\ntime.sleep(30)\n", 128 + SIGHUP, 0ms, 700ms},
        {ignoresHangUp, 128 + SIGKILL, 900ms, 2000ms},
    };
    for (const Case &c : cases) {
        auto child = startPython(c.script);
        const auto start = std::chrono::steady_clock::now();
        child->hangUp();
        std::optional<int> status;
        EXPECT_TRUE(app_test::waitUntil([&] { return (status = child->poll()).has_value(); }, 3s));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(status, c.status);
        EXPECT_GE(took, c.earliest);
        EXPECT_LE(took, c.latest);
    }
}

TEST(PtyChild, DestructionReapsAChildThatIgnoresTheHangUpSoNoZombieRemains)
{
    auto child = startPython(ignoresHangUp);
    const pid_t pid = child->pid();
    ASSERT_GT(pid, 0);
    child.reset();
    const auto took = app_test::timeUntilUnlisted(pid, 3s);
    ASSERT_TRUE(took);
    EXPECT_GE(*took, 400ms); // 20 polls 25 ms apart before the kill
}

TEST(PtyChild, DiscardingUnreadInputDropsWhatTheChildHasNotReadYet)
{
    char folder[] = "/tmp/kestrune-pty-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string go = std::string(folder) + "/go";
    // The child waits in raw mode until told to read, then echoes what it read as hex.
    auto child = startPython("import os, sys, tty, time\n"
                             "tty.setraw(0)\n"
                             "print('ready', flush=True)\n"
                             "while not os.path.exists(sys.argv[1]): time.sleep(0.01)\n"
                             "os.set_blocking(0, False)\n"
                             "data = b''\n"
                             "try:\n"
                             "    data = os.read(0, 4096)\n"
                             "except BlockingIOError:\n"
                             "    pass\n"
                             "print('got' + data.hex() + 'end', flush=True)\n"
                             "time.sleep(30)\n",
                             go);
    // The terminal's side, to see the bytes arrive in its input queue.
    const int terminal = open(ptsname(child->master()), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(write(child->master(), "abc", 3), 3);
    EXPECT_TRUE(app_test::waitUntil([&] { return unreadInput(terminal) == 3; }, 5s))
        << unreadInput(terminal) << " bytes queued";
    child->discardUnreadInput();
    EXPECT_EQ(unreadInput(terminal), 0);
    ASSERT_EQ(write(child->master(), "xyz", 3), 3);
    EXPECT_TRUE(app_test::waitUntil([&] { return unreadInput(terminal) == 3; }, 5s))
        << unreadInput(terminal) << " bytes queued";
    close(terminal);
    ASSERT_EQ(close(open(go.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600)), 0);
    const std::string text = app_test::readUntil(child->master(), "end", 5s);
    EXPECT_NE(text.find("got78797aend"), std::string::npos) << text;
    unlink(go.c_str());
    rmdir(folder);
}
