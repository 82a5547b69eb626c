/*
 * The default self-test's frame: the check's lines and the trace rule, the exit status from the
 * failure count, the second phase's rows (a failed check goes on; a group this build lacks ends
 * the run by name), the error end (the error's sentence as a failed check, every window's session stopped, "SELFTEST
 * FAIL") and the early end for "control-event", which leaves the windows' sessions alone.
 */
#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/tasks/task_sleeps.h"
#include "app/verification/defaultselftest/default_selftest.h"
#include "app/verification/core/selftest_report.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

using app::verification::Check;
using app::verification::FirstPhaseEnd;
using app::verification::SecondPhaseStep;
using app::verification::SelftestReport;

// Result lines as "out: ..." and trace lines as "err: ...", in the order they were written.
struct Lines {
    std::vector<std::string> written;
    std::optional<std::string> traceSetting;

    SelftestReport::Output output()
    {
        return {[this](std::string_view line) { written.push_back("out: " + std::string(line)); },
                [this](std::string_view line) { written.push_back("err: " + std::string(line)); },
                [this] { return traceSetting; }, [] { return std::string("2026-03-05T14:07:09Z"); }};
    }
};

TEST(SelftestReport, OnlyTheExactValueOneTraces)
{
    for (const std::optional<std::string> &setting :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("0"),
          std::optional<std::string>("true"), std::optional<std::string>("01"),
          std::optional<std::string>(" 1"), std::optional<std::string>("1 ")})
        EXPECT_EQ(app::verification::traceLine(setting, "T", "m"), std::nullopt)
            << setting.value_or("(absent)");
    EXPECT_EQ(app::verification::traceLine(std::string("1"), "2026-03-05T14:07:09Z",
                                           "disconnect closes PTY and reaps child"),
              "VERIFY TRACE 2026-03-05T14:07:09Z disconnect closes PTY and reaps child");
}

TEST(SelftestReport, TracesEveryCheckBeforeItsLineAndCountsOnlyFailures)
{
    Lines lines;
    lines.traceSetting = "1";
    SelftestReport report(lines.output());
    const Check check = report.checker();
    check(true, "first");
    check(false, "second");
    lines.traceSetting = "0"; // read again at every check
    check(false, "third");
    EXPECT_EQ(lines.written,
              (std::vector<std::string>{"err: VERIFY TRACE 2026-03-05T14:07:09Z first", "out: PASS first",
                                        "err: VERIFY TRACE 2026-03-05T14:07:09Z second", "out: FAIL second",
                                        "out: FAIL third"}));
    EXPECT_EQ(report.failures(), 2);
    EXPECT_EQ(report.exitStatus(), 1);
    report.printLastLine();
    EXPECT_EQ(lines.written.back(), "out: SELFTEST FAIL");

    Lines clean;
    SelftestReport passing(clean.output());
    passing.check(true, "fine");
    passing.printLastLine();
    EXPECT_EQ(clean.written, (std::vector<std::string>{"out: PASS fine", "out: SELFTEST PASS"}));
    EXPECT_EQ(passing.exitStatus(), 0);
}

app::Task<> failingGroup(app::AppModel &, const Check &check)
{
    check(false, "a group's own failure");
    co_return;
}

app::Task<> passingGroup(app::AppModel &, const Check &check)
{
    check(true, "a later group still runs");
    co_return;
}

const SecondPhaseStep failingThenPassing[] = {{"failingGroup", failingGroup}, {"passingGroup", passingGroup}};

class SelftestFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        model = environment.makeModel();
        windowSession = &app_test::showRunningSession(*model);
    }

    int run(app::verification::SelftestPhases phases)
    {
        SelftestReport report(lines.output());
        std::optional<int> status;
        const app::Task<> task = app::startNow([&]() -> app::Task<> {
            app::Task<int> running = app::verification::runSelftest(*model, report, phases);
            status = co_await running;
        });
        EXPECT_TRUE(app_test::waitUntil([&] { return status.has_value(); }, 10s));
        return status.value_or(-1);
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
    app::TerminalSession *windowSession = nullptr;
    Lines lines;
};

TEST_F(SelftestFrameTest, AFailedCheckGoesOnToTheNextGroupAndFailsTheRun)
{
    app::verification::SelftestPhases phases;
    phases.first = [](app::AppModel &, const Check &check) -> app::Task<FirstPhaseEnd> {
        check(true, "first phase");
        co_return FirstPhaseEnd::completed;
    };
    phases.second = failingThenPassing;
    EXPECT_EQ(run(phases), 1);
    EXPECT_EQ(lines.written,
              (std::vector<std::string>{"out: PASS first phase", "out: FAIL a group's own failure",
                                        "out: PASS a later group still runs", "out: SELFTEST FAIL"}));
    EXPECT_FALSE(windowSession->isRunning()) << "the end stops every window's session";
}

TEST_F(SelftestFrameTest, AThrownErrorIsOneFailedCheckAndSkipsTheRest)
{
    app::verification::SelftestPhases phases;
    phases.first = [](app::AppModel &, const Check &check) -> app::Task<FirstPhaseEnd> {
        check(true, "before the error");
        co_await app::yieldOnce();
        throw kit::ProfileError("No terminal view");
    };
    phases.second = failingThenPassing;
    EXPECT_EQ(run(phases), 1);
    EXPECT_EQ(lines.written, (std::vector<std::string>{"out: PASS before the error",
                                                       "out: FAIL No terminal view", "out: SELFTEST FAIL"}));
    EXPECT_FALSE(windowSession->isRunning());
}

TEST_F(SelftestFrameTest, ControlEventEndsAfterTheFirstPhaseByTheCountAlone)
{
    app::verification::SelftestPhases phases;
    phases.first = [](app::AppModel &, const Check &check) -> app::Task<FirstPhaseEnd> {
        check(true, "normal exit is detected and reaped");
        co_return FirstPhaseEnd::controlEvent;
    };
    phases.second = failingThenPassing;
    EXPECT_EQ(run(phases), 0);
    EXPECT_EQ(lines.written, (std::vector<std::string>{"out: PASS normal exit is detected and reaped",
                                                       "out: SELFTEST PASS"}));
    EXPECT_TRUE(windowSession->isRunning()) << "only the test session is stopped on this path";
    windowSession->stop();
}

} // namespace
