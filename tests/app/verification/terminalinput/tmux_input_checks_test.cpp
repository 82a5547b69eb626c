/*
 * The multiplexer checks' own rules, without a multiplexer: a command that never ends is
 * stopped at its bound and reaped, one that ends gives its status, and a path that is not an
 * absolute executable is refused before any file is written.
 */
#include "app/verification/terminalinput/terminal_input_steps.h"
#include "app/verification/terminalinput/tmux_command.h"

#include "app/application/app_model.h"

#include "../../../kit/kit_test_support.h"
#include "../defaultselftest/check_group_harness.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace std::chrono_literals;

std::string script(const kit_test::TemporaryFolder &folder, const std::string &name, const std::string &body)
{
    const std::filesystem::path path = folder / name;
    kit_test::writeFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0700);
    return path.string();
}

TEST(TmuxCommand, AHungCommandEndsAtItsBoundAndIsReaped)
{
    const kit_test::TemporaryFolder folder;
    const std::filesystem::path pidFile = folder / "pid";
    const app::verification::TmuxServer hung{
        script(folder, "hung", "echo $$ > " + pidFile.string() + "; exec sleep 30"), {}};
    const auto started = std::chrono::steady_clock::now();
    try {
        app::verification::runTmuxCommand(hung, {"kill-server"}, 300ms);
        ADD_FAILURE() << "the hung command returned";
    } catch (const kit::ProfileError &error) {
        EXPECT_STREQ(error.what(), "tmux command did not finish");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    const pid_t pid = std::stoi(kit_test::readFile(pidFile));
    EXPECT_EQ(::kill(pid, 0), -1) << "the command was left behind, or not reaped";
    EXPECT_EQ(errno, ESRCH);

    const app::verification::TmuxServer ending{script(folder, "ending", "exit 3"), {}};
    const int status = app::verification::runTmuxCommand(ending, {"save-buffer"});
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(TmuxInputChecks, OnlyAnAbsoluteExecutableIsRunAndNothingIsWrittenBeforeIt)
{
    const kit_test::TemporaryFolder folder;
    const std::filesystem::path plain = folder / "not-executable";
    kit_test::writeFile(plain, "#!/bin/sh\n");
    const std::string cases[] = {"tmux", plain.string(), (folder / "missing").string(),
                                 folder.path().string(), ""};
    for (const std::string &binary : cases) {
        bool configured = true;
        const app_test::CheckGroupReport report = app_test::runCheckGroup(
            [&](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
                try {
                    app::Task<> checking = app::verification::tmuxInputChecks(model, binary, check);
                    co_await checking;
                } catch (...) {
                    configured = std::filesystem::exists(model.dataFolder() / "tmux-test.conf");
                    throw;
                }
            });
        EXPECT_EQ(report.thrown, "APP_TMUX_TEST_BINARY must name an absolute executable") << binary;
        EXPECT_FALSE(configured) << binary;
        EXPECT_TRUE(report.passes.empty() && report.failures.empty()) << binary;
    }
}

} // namespace
