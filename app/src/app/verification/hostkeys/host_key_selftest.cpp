/*
 * The "host-keys" self-test (host_key_selftest.h) and its entry (core/suite_entries.h).
 */
#include "app/verification/hostkeys/host_key_selftest.h"

#include "app/verification/core/suite_entries.h"
#include "app/verification/hostkeys/live_host_key_checks.h"
#include "app/verification/hostkeys/live_host_key_fixture.h"

namespace app::verification {

SheetSelftestGroups hostKeyGroups()
{
    return {hostKeyChecks, "hostKeyChecks", liveHostKeyChecks, "liveHostKeyChecks",
            liveHostKeyFixtureVariable};
}

Task<> hostKeySelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, hostKeyGroups());
    co_await run;
}

} // namespace app::verification
