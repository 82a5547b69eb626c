/*
 * Spawning children on pseudo-terminals: echo and canonical modes as the child sees them
 * (stty and python3's termios), the descriptors it inherits, its environment, the launch-failure
 * message, argument checks and resizing.
 */
#include <tidewell/kx.h>

#include "child_harness.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

StringVector plainEnv() { return {"PATH=/usr/bin:/bin", "LC_ALL=C"}; }

struct Spawned {
    int master = -1, slave = -1, pid = -1;
    ChildResult wait() { return collectUntilExit(master, pid); }
    ~Spawned()
    {
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
};

void spawnRetained(Spawned &s, StringVector argv, int echo, int canonical, int parent_fd = -1,
                   int child_fd = -1)
{
    StringVector env = plainEnv();
    s.master = kx_pty_spawn_retained_modes(argv.get()[0], argv.get(), env.get(), 80, 24, &s.pid, parent_fd,
                                           child_fd, &s.slave, echo, canonical);
    ASSERT_GE(s.master, 0) << strerror(errno);
    ASSERT_GE(s.slave, 0);
}

const char termios_probe[] =
    "import termios\n"
    "a = termios.tcgetattr(0)\n"
    "print(int(bool(a[3] & termios.ECHO)), int(bool(a[3] & termios.ICANON)),"
    " a[6][termios.VMIN][0] if isinstance(a[6][termios.VMIN], bytes) else a[6][termios.VMIN],"
    " a[6][termios.VTIME][0] if isinstance(a[6][termios.VTIME], bytes) else a[6][termios.VTIME])\n";

using PtySpawnTest = ChildProcessTest;

TEST_F(PtySpawnTest, ModesReachTheChild)
{
    struct Case {
        int echo, canonical;
        const char *stty_echo, *stty_icanon, *termios;
    };
    // A new pseudo-terminal echoes and edits lines, with VMIN 1 and VTIME 0.
    const Case cases[] = {
        {1, 1, "-echo", "-icanon", "0 0 1 0"}, {0, 0, "echo", "icanon", "1 1 1 0"},
        {2, 2, "echo", "icanon", "1 1 1 0"},   {1, 2, "-echo", "icanon", "0 1 1 0"},
        {2, 1, "echo", "-icanon", "1 0 1 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "modes " << c.echo << "," << c.canonical);
        Spawned stty;
        spawnRetained(stty, {"/bin/sh", "-c", "stty -a"}, c.echo, c.canonical);
        const ChildResult r = stty.wait();
        EXPECT_EQ(r.status, 0);
        std::istringstream words(r.output);
        std::set<std::string> flags;
        for (std::string w; words >> w;)
            flags.insert(w);
        EXPECT_TRUE(flags.count(c.stty_echo)) << r.output;
        EXPECT_TRUE(flags.count(c.stty_icanon)) << r.output;

        Spawned py;
        spawnRetained(py, {"/usr/bin/python3", "-c", termios_probe}, c.echo, c.canonical);
        const ChildResult t = py.wait();
        EXPECT_EQ(t.status, 0) << t.output;
        EXPECT_EQ(t.output, std::string(c.termios) + "\r\n");
    }
}

TEST_F(PtySpawnTest, WithoutEchoOrLineEditingOneTypedByteIsReadAtOnce)
{
    Spawned s;
    spawnRetained(s,
                  {"/usr/bin/python3", "-c",
                   "import os\nos.write(1, b'ready\\n')\nc = os.read(0, 1)\n"
                   "os.write(1, b'got:' + c + b'\\n')\n"},
                  1, 1);
    std::string out = readUntil(s.master, "ready\r\n");
    ASSERT_EQ(write(s.master, "x", 1), 1);
    out += s.wait().output;
    EXPECT_EQ(out, "ready\r\ngot:x\r\n");
}

/* fd number -> link target, for every descriptor the shell holds. */
std::map<int, std::string> parseFdListing(const std::string &out)
{
    std::map<int, std::string> fds;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos)
            continue;
        const size_t start = line.rfind(' ', arrow - 1) + 1;
        std::string target = line.substr(arrow + 4);
        if (!target.empty() && target.back() == '\r')
            target.pop_back();
        if (target.size() >= 2 && target.front() == '\'' && target.back() == '\'')
            target = target.substr(1, target.size() - 2);
        fds[std::stoi(line.substr(start, arrow - start))] = target;
    }
    return fds;
}

TEST_F(PtySpawnTest, ChildGetsTheTerminalAndTheEventEndOnly)
{
    int channel[2];
    ASSERT_EQ(kx_event_channel(channel), 0);
    // As a library might: descriptors opened without close-on-exec, one below the channel's
    // number and one above it, must not reach the child either.
    int leaked[2];
    ASSERT_EQ(pipe(leaked), 0);
    const int above = fcntl(leaked[0], F_DUPFD, channel[1] + 1);
    ASSERT_GE(above, 0);
    Spawned s;
    spawnRetained(s, {"/bin/sh", "-c", "ls -l /proc/$$/fd"}, 2, 2, channel[0], channel[1]);
    const std::string terminal = ptsname(s.master);
    const ChildResult r = s.wait();
    EXPECT_EQ(r.status, 0);
    const std::map<int, std::string> fds = parseFdListing(r.output);

    ASSERT_TRUE(fds.count(channel[1])) << r.output;
    EXPECT_EQ(fds.at(channel[1]).rfind("socket:", 0), 0u) << r.output;
    std::set<int> on_terminal, numbers;
    for (const auto &[fd, target] : fds) {
        numbers.insert(fd);
        if (target == terminal)
            on_terminal.insert(fd);
    }
    EXPECT_EQ(on_terminal, (std::set<int>{0, 1, 2})) << r.output;
    EXPECT_EQ(numbers, (std::set<int>{0, 1, 2, channel[1]})) << r.output;
    for (int fd : {channel[0], channel[1], leaked[0], leaked[1], above})
        close(fd);
}

TEST_F(PtySpawnTest, EventEndCarriesBytesToTheParent)
{
    int channel[2];
    ASSERT_EQ(kx_event_channel(channel), 0);
    const std::string script = "printf ping >&" + std::to_string(channel[1]);
    Spawned s;
    spawnRetained(s, {"/bin/sh", "-c", script}, 2, 2, channel[0], channel[1]);
    close(channel[1]);
    EXPECT_EQ(s.wait().status, 0);
    char buf[8] = {};
    EXPECT_EQ(read(channel[0], buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "ping");
    EXPECT_EQ(read(channel[0], buf, sizeof buf), 0) << "child end still open somewhere";
    close(channel[0]);
}

TEST_F(PtySpawnTest, ChildSeesExactlyTheGivenEnvironment)
{
    StringVector argv = {"/usr/bin/env"};
    StringVector env = {"ZIVADURO=/tmp/store", "TERM=xterm-256color"};
    Spawned s;
    s.master = kx_pty_spawn_retained_modes("/usr/bin/env", argv.get(), env.get(), 80, 24, &s.pid, -1, -1,
                                           &s.slave, 2, 2);
    ASSERT_GE(s.master, 0);
    const ChildResult r = s.wait();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "ZIVADURO=/tmp/store\r\nTERM=xterm-256color\r\n");
}

TEST_F(PtySpawnTest, UnrunnableProgramReportsOnTheTerminalAndExits127)
{
    Spawned s;
    spawnRetained(s, {"/nonexistent/program"}, 2, 2);
    const ChildResult r = s.wait();
    EXPECT_EQ(r.status, 127);
    EXPECT_EQ(r.output, "\r\nUnable to launch the terminal process.\r\n");
}

TEST_F(PtySpawnTest, BadArgumentsFailBeforeCreatingAnything)
{
    StringVector argv = {"/bin/true"};
    StringVector env = plainEnv();
    struct Case {
        int echo, canonical;
        bool with_slave;
    };
    const Case cases[] = {{3, 2, true}, {2, 3, true}, {-1, 2, true}, {2, INT_MIN, true}, {2, 2, false}};
    for (const Case &c : cases) {
        int pid = -7, slave = -7;
        errno = 0;
        EXPECT_EQ(kx_pty_spawn_retained_modes("/bin/true", argv.get(), env.get(), 80, 24, &pid, -1, -1,
                                              c.with_slave ? &slave : nullptr, c.echo, c.canonical),
                  -1);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(pid, -7);
    }
    int pid = -7;
    EXPECT_EQ(
        kx_pty_spawn_retained_with_events("/bin/true", argv.get(), env.get(), 80, 24, &pid, -1, -1, nullptr),
        -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(PtySpawnTest, PlainSpawnKeepsNoSlaveAndEndsTheTerminalWithTheChild)
{
    StringVector argv = {"/bin/sh", "-c", "stty size"};
    StringVector env = plainEnv();
    int pid = -1;
    const int master = kx_pty_spawn("/bin/sh", argv.get(), env.get(), 100, 30, &pid);
    ASSERT_GE(master, 0);
    const std::string terminal = ptsname(master);
    for (int fd : openDescriptors()) {
        char target[256] = {};
        readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        EXPECT_NE(terminal, target) << "the parent kept the slave as " << fd;
    }
    const ChildResult r = collectUntilExit(master, pid);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "30 100\r\n");
    char byte;
    EXPECT_EQ(read(master, &byte, 1), -1);
    EXPECT_EQ(errno, EIO);
    close(master);
}

TEST_F(PtySpawnTest, ResizeSetsRowsAndColumns)
{
    Spawned s;
    spawnRetained(s, {"/bin/sh", "-c", "read line; stty size"}, 2, 2);
    ASSERT_EQ(kx_pty_resize(s.master, 120, 40), 0);
    struct winsize ws = {};
    ASSERT_EQ(ioctl(s.slave, TIOCGWINSZ, &ws), 0);
    EXPECT_EQ(ws.ws_row, 40);
    EXPECT_EQ(ws.ws_col, 120);
    EXPECT_EQ(ws.ws_xpixel, 0);
    ASSERT_EQ(write(s.master, "\n", 1), 1);
    const ChildResult r = s.wait();
    EXPECT_NE(r.output.find("40 120\r\n"), std::string::npos) << r.output;
    EXPECT_EQ(kx_pty_resize(-1, 80, 24), -1);
}

TEST_F(PtySpawnTest, SlaveAndMasterStayOutOfLaterChildren)
{
    Spawned first;
    spawnRetained(first, {"/bin/sh", "-c", "read line"}, 2, 2);
    Spawned second;
    spawnRetained(second, {"/bin/sh", "-c", "ls -l /proc/$$/fd"}, 2, 2);
    const std::string first_terminal = ptsname(first.master);
    const ChildResult r = second.wait();
    for (const auto &[fd, target] : parseFdListing(r.output))
        EXPECT_NE(target, first_terminal) << "descriptor " << fd << " leaked into a later child";
    ASSERT_EQ(write(first.master, "\n", 1), 1);
    EXPECT_EQ(first.wait().status, 0);
}

} // namespace
