/*
 * The sheet self-tests' frame, for each family's groups with the group runs of the test's own:
 * the live checks run only while the family's variable is set (empty included) and not after the
 * first group threw, a build without them fails by the family's name for them, a thrown error is
 * one failed check with its sentence, every window's session is stopped before the last line,
 * and no check writes a trace line.
 */
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/algorithms/algorithm_warning_selftest.h"
#include "app/verification/forwarding/authentication_selftest.h"
#include "app/verification/hostkeys/host_key_selftest.h"

#include "../../model/fake_helper.h"
#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_report.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using app::verification::Check;
using app::verification::SelftestGroup;
using app::verification::SelftestReport;
using app::verification::SheetSelftestGroups;

app::Task<> passingChecks(app::AppModel &, const Check &check)
{
    check(true, "sheet checks");
    co_return;
}

app::Task<> failingChecks(app::AppModel &, const Check &check)
{
    check(false, "one sheet check");
    check(true, "the next sheet check");
    co_return;
}

app::Task<> throwingChecks(app::AppModel &, const Check &check)
{
    check(true, "before the error");
    throw kit::ProfileError("Native host-key sheet missing");
    co_return;
}

app::Task<> passingLive(app::AppModel &, const Check &check)
{
    check(true, "live checks");
    co_return;
}

app::Task<> throwingLive(app::AppModel &, const Check &)
{
    throw kit::ProfileError("Live SSH fixtures must use private temporary storage");
    co_return;
}

class SheetSelftestTest : public testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        model = environment.makeModel();
        windowSession = &app_test::showRunningSession(*model);
    }

    int run(const SheetSelftestGroups &groups)
    {
        SelftestReport::Output output = SelftestReport::untracedOutput();
        output.result = [this](std::string_view line) { written.emplace_back(line); };
        output.trace = [this](std::string_view line) { written.push_back("trace: " + std::string(line)); };
        SelftestReport report(output);
        app::Task<int> running = app::verification::runSheetSelftest(*model, report, groups);
        return QCoro::waitFor(running);
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
    app::TerminalSession *windowSession = nullptr;
    std::vector<std::string> written;
};

// A family's groups, the variable that runs its live checks and the name they are missed by.
struct Family {
    SheetSelftestGroups groups;
    std::string variable;
    std::string liveName;
};

TEST_F(SheetSelftestTest, TheLiveChecksFollowTheFamilysVariableAndEveryFailureTurnsTheSummary)
{
    const Family families[] = {
        {app::verification::hostKeyGroups(), "APP_HOSTKEY_FIXTURE_INFO", "liveHostKeyChecks"},
        {app::verification::authenticationGroups(), "APP_AUTH_FIXTURE_INFO", "liveAuthenticationChecks"},
        {app::verification::algorithmWarningGroups(), "APP_ALGORITHM_FIXTURE_INFO",
         "liveAlgorithmWarningChecks"},
    };
    for (const Family &family : families) {
        const struct {
            const char *name;
            std::optional<std::string> fixtureInfo;
            SelftestGroup checks;
            SelftestGroup live;
            std::vector<std::string> lines;
            int status;
        } cases[] = {
            {"no variable",
             std::nullopt,
             passingChecks,
             throwingLive,
             {"PASS sheet checks", "SELFTEST PASS"},
             0},
            {"an empty variable",
             "",
             passingChecks,
             passingLive,
             {"PASS sheet checks", "PASS live checks", "SELFTEST PASS"},
             0},
            {"one failed check",
             std::nullopt,
             failingChecks,
             passingLive,
             {"FAIL one sheet check", "PASS the next sheet check", "SELFTEST FAIL"},
             1},
            {"no live checks in this build",
             "/tmp/fixture.json",
             passingChecks,
             nullptr,
             {"PASS sheet checks", "FAIL not implemented: " + family.liveName, "SELFTEST FAIL"},
             1},
            {"the live checks throw",
             "/tmp/fixture.json",
             passingChecks,
             throwingLive,
             {"PASS sheet checks", "FAIL Live SSH fixtures must use private temporary storage",
              "SELFTEST FAIL"},
             1},
            {"the sheet checks throw",
             "/tmp/fixture.json",
             throwingChecks,
             passingLive,
             {"PASS before the error", "FAIL Native host-key sheet missing", "SELFTEST FAIL"},
             1},
        };
        // Whatever it holds, the suite's own check writes no trace; another family's variable
        // runs nothing here.
        const app_test::ScopedVariable trace("APP_VERIFY_TRACE", "1");
        const app_test::ScopedVariable others(
            family.variable == "APP_AUTH_FIXTURE_INFO" ? "APP_HOSTKEY_FIXTURE_INFO" : "APP_AUTH_FIXTURE_INFO",
            "/tmp/other.json");
        for (const auto &c : cases) {
            const app_test::ScopedVariable fixture(family.variable.c_str(), c.fixtureInfo);
            SheetSelftestGroups groups = family.groups;
            groups.checks = c.checks;
            groups.live = c.live;
            written.clear();
            EXPECT_EQ(run(groups), c.status) << family.variable << ": " << c.name;
            EXPECT_EQ(written, c.lines) << family.variable << ": " << c.name;
        }
    }
    EXPECT_FALSE(windowSession->isRunning()) << "the end stops every window's session";
}

} // namespace
