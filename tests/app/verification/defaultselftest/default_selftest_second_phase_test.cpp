/*
 * The second phase's own steps in the check-group harness, on the program's own objects
 * (KestruneApp: its configuration window and its model in the harness's private store) after
 * the "Configured session" is saved as the first phase leaves it: every fixture step passes in
 * order, with real /bin/sh, stty, printf and od on pseudo-terminals; an existing pty-1.log ends
 * the steps with the logging error.
 */
#include "check_group_harness.h"

#include "app/application/app_model.h"
#include "app/shell/kestrune_app.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/defaultselftest/default_selftest_second_phase.h"
#include "app/verification/defaultselftest/default_selftest_terminal_settings.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace std::chrono_literals;

namespace {

using app::verification::Check;

// The saved "Configured session" of the first phase: a serial line that does not exist.
void saveConfiguredSession(app::AppModel &model)
{
    const kit::ConnectionProfile serial("", kit::ConnectionKind::serial, "/dev/cu.selftest-missing",
                                        std::nullopt, "", "", 9600);
    const std::string log = (model.storageDirectory().parent_path() / "saved-session.log").string();
    model.save(app::verification::configuredProfile(serial, log));
}

using Steps = std::function<app::Task<>(app::AppModel &, const Check &)>;

app_test::CheckGroupReport runOnKestrune(Steps steps)
{
    return app_test::runCheckGroup(
        [steps](app::AppModel &, const Check &check) -> app::Task<> {
            auto kestrune = std::make_unique<app::KestruneApp>();
            kestrune->showConfigurationWindow();
            co_await app::yieldOnce();
            saveConfiguredSession(kestrune->model());
            app::Task<> running = steps(kestrune->model(), check);
            co_await running;
        },
        2min);
}

TEST(DefaultSelftestSecondPhase, EveryOwnStepPassesInOrder)
{
    const app_test::CheckGroupReport report =
        runOnKestrune([](app::AppModel &model, const Check &check) -> app::Task<> {
            app::Task<> logs = app::verification::sessionLogSteps(model, check);
            co_await logs;
            app::Task<> fixtures = app::verification::logPathCursorEncodingSteps(model, check);
            co_await fixtures;
            app::Task<> backspace = app::verification::backspaceSteps(model, check);
            co_await backspace;
        });
    app_test::expectGroupPasses(report);
    EXPECT_EQ(report.passes,
              (std::vector<std::string>{
                  "PTY Printable output logs flush on normal exit",
                  "PTY All session output logs flush on normal exit",
                  "Local Terminal applies draft translation options",
                  "disconnect flushes buffered log",
                  "Local Terminal restart retains original translation options",
                  "Local Terminal restart preserves logging despite draft edits",
                  "Local Terminal and restart render the saved font",
                  "log path failures keep Configuration visible and prevent launch",
                  "cursor timer fixture has terminal focus",
                  "cursor timer redraws without incoming bytes while another session pumps timers",
                  "legacy PTY output decodes non-ASCII bytes",
                  "native accented key and Unicode paste encode to CP1252 PTY bytes",
                  "native Backspace sends configured byte 8",
                  "native Backspace sends configured byte 127",
              }));
}

TEST(DefaultSelftestSecondPhase, AnExistingFixtureLogEndsTheSteps)
{
    std::optional<std::string> earlierLog;
    const app_test::CheckGroupReport report =
        runOnKestrune([&earlierLog](app::AppModel &model, const Check &check) -> app::Task<> {
            const std::filesystem::path log = model.storageDirectory().parent_path() / "pty-1.log";
            std::ofstream(log) << "an earlier run\n";
            try {
                app::Task<> logs = app::verification::sessionLogSteps(model, check);
                co_await logs;
            } catch (...) {
                earlierLog = app::verification::readWholeFile(log.string());
                throw;
            }
        });
    EXPECT_TRUE(report.finished);
    EXPECT_TRUE(report.passes.empty());
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.thrown, "Session opening was cancelled; the existing log file was preserved.");
    EXPECT_EQ(earlierLog, "an earlier run\n");
}

} // namespace
