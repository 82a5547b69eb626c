/*
 * The port registry: where its ports lie, which entries it reclaims, that reservations made at
 * once never share a port, that a process's ports go back as it ends, that it keeps its folder
 * private, and that it and the driver's registry never hand out one port twice. The test's own
 * registries are throw-away folders over ports this process first takes from the real one, so
 * no other user's port is touched.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "../shared/temp_dir.h"
#include "../shared/test_paths.h"
#include "support/port_registry.h"

namespace sshtest {
namespace {

using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

// A pid no process has now.
pid_t deadPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Whether nothing stands at `path`, a link included.
bool absent(const std::string &path)
{
    std::error_code error;
    return !std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The message of the PortError `step` throws, or "" when it throws none.
template <typename Step>
std::string portErrorOf(const Step &step)
{
    try {
        step();
    } catch (const PortError &error) {
        return error.what();
    }
    return "";
}

class PortRegistryTest : public testing::Test {
protected:
    // `count` ports from this user's registry, held by this process.
    static std::vector<int> heldPorts(int count)
    {
        std::vector<int> ports;
        for (int taken = 0; taken < count; ++taken)
            ports.push_back(freePort());
        return ports;
    }
    PortRegistry registryOver(std::vector<int> ports) const
    {
        return PortRegistry(folder(), std::move(ports));
    }
    std::string folder() const { return dir_.file("registry"); }

    TempDir dir_;
};

TEST_F(PortRegistryTest, FreePortsLieBelowTheEphemeralRangeAndNameThisProcess)
{
    const PortRegistry real;
    const std::vector<int> ports = heldPorts(3);
    for (int port : ports) {
        EXPECT_GE(port, kLowestRegistryPort);
        EXPECT_LT(port, ephemeralLow());
        EXPECT_EQ(readFile(real.entry(port)), portOwnerText(getpid())) << port;
    }
    EXPECT_EQ(std::set<int>(ports.begin(), ports.end()).size(), 3u);
}

TEST_F(PortRegistryTest, TheCandidatesEndWhereTheEphemeralRangeBegins)
{
    const struct {
        const char *range;
        int end; // one past the last candidate; 0: none
    } cases[] = {
        {"32768\t60999\n", 32768}, {"20001 60999\n", 20001}, {"20000 60999\n", 0}, {"1024 65535\n", 0}};
    const std::string file = dir_.file("ip_local_port_range");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range);
        writeFile(file, c.range);
        const int low = ephemeralLow(file);
        if (c.end == 0) {
            EXPECT_EQ(portErrorOf([&] { registryCandidates(low); }), "the ephemeral range begins at " +
                                                                         std::to_string(low) +
                                                                         ", leaving no port from 20000");
            continue;
        }
        const std::vector<int> ports = registryCandidates(low);
        ASSERT_EQ(ports.size(), static_cast<size_t>(c.end - kLowestRegistryPort));
        EXPECT_EQ(ports.front(), kLowestRegistryPort);
        EXPECT_EQ(ports.back(), c.end - 1);
    }
}

// The refusal `registry` gives when asked for a port, or "" when it hands one out.
std::string refusal(const PortRegistry &registry)
{
    return portErrorOf([&] { registry.reserve(); });
}

TEST_F(PortRegistryTest, AnEntryIsReclaimedExactlyWhenItsOwnerIsGone)
{
    const int port = heldPorts(1)[0];
    const PortRegistry registry = registryOver({port});
    const struct {
        const char *name;
        std::string entry;
        bool reclaimed;
    } cases[] = {
        {"a dead owner", std::to_string(deadPid()) + " 1\n", true},
        {"a reused pid: a live process started at another time", std::to_string(getppid()) + " 1\n", true},
        {"a file its writer never finished", "12", true},
        {"a live owner", portOwnerText(getppid()), false},
        {"this process", portOwnerText(getpid()), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(registry.entry(port), c.entry);
        if (c.reclaimed) {
            EXPECT_EQ(registry.reserve(), port);
            EXPECT_EQ(readFile(registry.entry(port)), portOwnerText(getpid()));
        } else {
            EXPECT_EQ(refusal(registry), "no free port among the 1 from 20000");
            EXPECT_EQ(readFile(registry.entry(port)), c.entry);
        }
        std::filesystem::remove(registry.entry(port));
    }
}

TEST_F(PortRegistryTest, APortSomethingElseListensOnIsNeverHandedOut)
{
    const std::vector<int> ports = heldPorts(2);
    const int taken = ports[0], free = ports[1];
    const PortRegistry registry = registryOver(ports);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(taken));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    EXPECT_EQ(registry.reserve(), free);
    EXPECT_EQ(refusal(registry), "no free port among the 2 from 20000");
    EXPECT_TRUE(absent(registry.entry(taken)));
    close(listener);
}

TEST_F(PortRegistryTest, ReleaseRemovesOnlyAnEntryOfThisProcess)
{
    const int port = heldPorts(1)[0];
    const PortRegistry registry = registryOver({port});
    EXPECT_EQ(registry.reserve(), port);
    registry.release(port);
    EXPECT_TRUE(absent(registry.entry(port)));
    const std::string other = portOwnerText(getppid());
    writeFile(registry.entry(port), other);
    registry.release(port);
    EXPECT_EQ(readFile(registry.entry(port)), other);
}

TEST_F(PortRegistryTest, ReservationsMadeAtOnceNeverShareAPort)
{
    // Each thread's registry takes the lock through its own descriptor, as another process would.
    constexpr int kThreads = 6, kEach = 8;
    const std::vector<int> candidates = heldPorts(kThreads * kEach + 8);
    const PortRegistry seeded = registryOver(candidates);
    const std::string dead = std::to_string(deadPid()) + " 1\n";
    for (int port : candidates) // every claim is also a reclaim, the narrowest race
        writeFile(seeded.entry(port), dead);
    std::vector<std::vector<int>> given(kThreads);
    std::vector<std::thread> threads;
    for (auto &share : given)
        threads.emplace_back([&, candidates] {
            try {
                const PortRegistry registry = registryOver(candidates);
                for (int taken = 0; taken < kEach; ++taken)
                    share.push_back(registry.reserve());
            } catch (const PortError &error) {
                ADD_FAILURE() << error.what();
            }
        });
    for (auto &thread : threads)
        thread.join();
    std::set<int> everything;
    for (const auto &share : given) {
        EXPECT_EQ(share.size(), static_cast<size_t>(kEach));
        everything.insert(share.begin(), share.end());
    }
    EXPECT_EQ(everything.size(), static_cast<size_t>(kThreads * kEach));
}

TEST_F(PortRegistryTest, AProcessGivesItsPortsBackAsItEndsAndNeverItsParents)
{
    const PortRegistry real;
    const int parents = heldPorts(1)[0];
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    std::fflush(nullptr); // the child's exit flushes its copy of the buffers
    const pid_t child = fork();
    if (child == 0) {
        const int port = freePort();
        const bool told = write(pipe_ends[1], &port, sizeof port) == sizeof port;
        std::exit(told ? 0 : 1);
    }
    close(pipe_ends[1]);
    int childs = 0;
    ASSERT_EQ(read(pipe_ends[0], &childs, sizeof childs), static_cast<ssize_t>(sizeof childs));
    close(pipe_ends[0]);
    waitpid(child, nullptr, 0);
    EXPECT_NE(childs, parents);
    EXPECT_TRUE(absent(real.entry(childs))) << childs;
    EXPECT_EQ(readFile(real.entry(parents)), portOwnerText(getpid()));
}

TEST_F(PortRegistryTest, TheRegistryRefusesAFolderThatIsNotItsOwnAlone)
{
    const std::string open_folder = dir_.file("open"), link = dir_.file("link"),
                      plain_file = dir_.file("file");
    ASSERT_EQ(mkdir(open_folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open_folder.c_str(), 0755), 0);
    ASSERT_EQ(symlink("/tmp", link.c_str()), 0);
    writeFile(plain_file, "");
    for (const std::string &path : {open_folder, link, plain_file}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(portErrorOf([&] { PortRegistry(path, {}); }),
                  path + " is not a folder private to this user");
    }
    struct stat made {};
    ASSERT_EQ(stat(PortRegistry(dir_.file("made"), {}).folder().c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 0777, 0700u);
}

// A command line running `script` in /usr/bin/python3 with `registry` the driver's registry
// (tests/verification/ports.py) in `folder` over `port` alone, and sys.argv[4] `extra`.
std::string pythonRegistry(const std::string &folder, int port, const std::string &script,
                           const std::string &extra = "")
{
    const std::string setup = R"(import os, sys, time
sys.path.insert(0, sys.argv[1])
import ports
registry = ports.PortRegistry(sys.argv[2], [int(sys.argv[3])])
)";
    return "/usr/bin/python3 -c '" + setup + script + "' '" + test_support::sourceDir() +
           "/tests/verification' '" + folder + "' " + std::to_string(port) + " '" + extra + "'";
}

// The driver's registry holding `port` until end(), then ending without a release.
class PythonHolder {
public:
    PythonHolder(const std::string &folder, int port, const std::string &stop) : stop_(stop)
    {
        const std::string hold = R"(print(registry.reserve().port, flush=True)
deadline = time.monotonic() + 60
while not os.path.exists(sys.argv[4]) and time.monotonic() < deadline:
    time.sleep(0.02)
)";
        output_ = popen(pythonRegistry(folder, port, hold, stop).c_str(), "r");
        char line[32] = "";
        if (output_ && std::fgets(line, sizeof line, output_))
            held_ = std::atoi(line);
    }
    ~PythonHolder() { end(); }
    PythonHolder(const PythonHolder &) = delete;
    PythonHolder &operator=(const PythonHolder &) = delete;
    int held() const { return held_; }
    void end()
    {
        if (!output_)
            return;
        writeFile(stop_, "");
        pclose(output_);
        output_ = nullptr;
    }

private:
    std::string stop_;
    FILE *output_ = nullptr;
    int held_ = 0;
};

TEST_F(PortRegistryTest, ThisRegistryAndTheDriversNeverHandOutOnePortTwice)
{
    const int port = heldPorts(1)[0];
    PythonHolder python(folder(), port, dir_.file("stop"));
    ASSERT_EQ(python.held(), port);
    const PortRegistry registry = registryOver({port});
    EXPECT_EQ(refusal(registry), "no free port among the 1 from 20000") << "while the driver's holds it";
    python.end();
    EXPECT_EQ(registry.reserve(), port) << "its owner is gone";
    std::string answer;
    const std::string ask = R"(try:
    print(registry.reserve().port)
except ports.PortError as error:
    print(error)
)";
    test_support::run(pythonRegistry(folder(), port, ask), &answer);
    EXPECT_EQ(answer, "no free port among the 1 from 20000\n") << "while this process holds it";
}

} // namespace
} // namespace sshtest
