/*
 * The "title-queries" self-test and snapshot suites (core/suite_entries.h): the title-query
 * check group with a report of its own, and the Features page showing policies 1 and 2 in both
 * appearances.
 */
#include "app/application/app_model.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_selftest.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/core/window_capture_routine.h"
#include "app/verification/terminalinput/title_query_policy.h"

#include <array>

using namespace std::chrono_literals;

namespace app::verification {

namespace {

// "No response" is never shown.
constexpr std::array<std::int64_t, 2> shownPolicies{1, 2};

} // namespace

Task<> titleQuerySelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, {titleQueryChecks, "titleQueryChecks", nullptr, "", ""});
    co_await run;
}

Task<> titleQuerySnapshots(AppModel &model, const std::string &directory, bool)
{
    makeSnapshotFolder(directory);
    for (const Appearance appearance : snapshotPasses) {
        setApplicationAppearance(appearance);
        model.showConfiguration(true);
        model.setCategory("Terminal/Features");
        for (const std::int64_t policy : shownPolicies) {
            setDraftTitlePolicy(model, policy);
            co_await pause(250ms);
            const std::string stem = "title-query-" + std::to_string(policy);
            Task<> captured =
                capture(snapshotImagePath(directory, stem, appearance), model.configurationWindow(), true);
            co_await captured;
        }
    }
    finishSnapshots("SNAPSHOT done " + directory);
}

} // namespace app::verification
