/*
 * The serial pseudo-terminal fixture: the pair open and close-on-exec while the body runs, even
 * across a suspension of a body that never touches the master; both ends closed afterwards, also
 * when the body throws, whose error arrives unchanged; a /bin/sh child started in the body holds
 * neither end. And kernelSize, which reads a session's pseudo-terminal and nothing once it is
 * closed.
 */
#include "../../qt_application.h"
#include "../../session/session_test_support.h"

#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/serial_fixture.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using app::verification::withSerialFixture;

// Where each descriptor of this process leads.
std::set<std::string> openTargets()
{
    std::set<std::string> targets;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error)
            targets.insert(target.string());
    }
    return targets;
}

bool closesOnExec(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFD);
    return flags != -1 && (flags & FD_CLOEXEC) != 0;
}

// The message of what the fixture call threw, none when it returned.
std::optional<std::string> runFixture(app::verification::SerialFixtureBody body)
{
    auto caught = [](app::verification::SerialFixtureBody body) -> app::Task<std::optional<std::string>> {
        try {
            app::Task<> running = withSerialFixture(std::move(body));
            co_await running;
        } catch (const std::exception &error) {
            co_return error.what();
        }
        co_return std::nullopt;
    }(std::move(body));
    return QCoro::waitFor(caught);
}

class SerialFixtureTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }
};

TEST_F(SerialFixtureTest, TheBodysErrorArrivesUnchangedAfterBothEndsAreClosed)
{
    const std::set<std::string> before = openTargets();
    std::string device;
    int master = -1;
    bool openAcrossPause = false;
    const std::optional<std::string> thrown =
        runFixture([&](std::string path, int descriptor) -> app::Task<> {
            device = path;
            master = descriptor;
            // The master is never used here, and must still be open after a suspension.
            app::Task<> pause = app::sleepFor(50ms);
            co_await pause;
            openAcrossPause = closesOnExec(descriptor) && openTargets().contains(path);
            throw std::runtime_error("the body's own failure");
        });
    EXPECT_EQ(thrown, "the body's own failure");
    EXPECT_TRUE(device.starts_with("/dev/pts/")) << device;
    EXPECT_GE(master, 0);
    EXPECT_TRUE(openAcrossPause);
    EXPECT_EQ(::fcntl(master, F_GETFD), -1);
    EXPECT_EQ(openTargets(), before); // neither the slave nor the master is left
}

TEST_F(SerialFixtureTest, AShellStartedInTheBodyHoldsNeitherEnd)
{
    std::string device, text;
    const std::optional<std::string> thrown = runFixture([&](std::string path, int) -> app::Task<> {
        device = path;
        app::TerminalSession session{kit::TerminalOptions()};
        session.launch(app_test::launchRequest(
            "/bin/sh", {"-c", "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done; echo LISTED; sleep 30"}));
        app::Task<> listed = app::verification::waitForEngineText(session, "LISTED", {250, 20ms});
        co_await listed;
        text = app::verification::engineText(session);
        session.stop();
    });
    EXPECT_EQ(thrown, std::nullopt);
    const std::vector<std::string> pieces = app::verification::whitespacePieces(text);
    ASSERT_NE(std::ranges::find(pieces, "LISTED"), pieces.end()) << text;
    EXPECT_EQ(std::ranges::find(pieces, device), pieces.end()) << text;
    EXPECT_EQ(std::ranges::find(pieces, "/dev/ptmx"), pieces.end()) << text;
}

TEST_F(SerialFixtureTest, KernelSizeReadsTheSessionsPseudoTerminalUntilItCloses)
{
    kit::TerminalOptions options;
    options.initialDimensions = kit::TerminalDimensions(61, 15);
    app::TerminalSession session(options);
    EXPECT_EQ(app::verification::kernelSize(session), std::nullopt); // no child yet
    session.launch(app_test::launchRequest("/bin/sleep", {"30"}));
    EXPECT_EQ(app::verification::kernelSize(session), (app::GridSize{61, 15}));
    session.resize(43, 11);
    EXPECT_EQ(app::verification::kernelSize(session), (app::GridSize{43, 11}));
    session.stop();
    EXPECT_EQ(app::verification::kernelSize(session), std::nullopt);
}

} // namespace
