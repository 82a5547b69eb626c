/*
 * The "host-keys" self-test (host_key_selftest.h) and its entry (core/suite_entries.h).
 */
#include "app/verification/hostkeys/host_key_selftest.h"

#include "app/application/app_model.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_report.h"
#include "app/verification/core/suite_entries.h"

#include "kit/base/profile_error.h"

#include <cstdlib>
#include <exception>

namespace app::verification {

namespace {

// One group inside its own error scope: false when it threw.
Task<bool> runGroup(AppModel &model, const Check &check, HostKeyGroup group, std::string_view name)
{
    try {
        if (!group)
            throw kit::ProfileError("not implemented: " + std::string(name));
        Task<> running = group(model, check);
        co_await running;
        co_return true;
    } catch (const std::exception &error) {
        check(false, AppModel::errorDescription(error));
    }
    co_return false;
}

} // namespace

HostKeyGroups hostKeyGroups() { return {hostKeyChecks}; }

Task<int> runHostKeySelftest(AppModel &model, SelftestReport &report, HostKeyGroups groups)
{
    const Check check = report.checker();
    Task<bool> checking = runGroup(model, check, groups.checks, "hostKeyChecks");
    if (co_await checking && std::getenv("APP_HOSTKEY_FIXTURE_INFO")) {
        Task<bool> live = runGroup(model, check, groups.live, "liveHostKeyChecks");
        co_await live;
    }
    model.disconnectAll();
    report.printLastLine();
    co_return report.exitStatus();
}

Task<> hostKeySelftest(AppModel &model, bool)
{
    SelftestReport report(SelftestReport::untracedOutput());
    Task<int> run = runHostKeySelftest(model, report);
    endRun(co_await run);
}

} // namespace app::verification
