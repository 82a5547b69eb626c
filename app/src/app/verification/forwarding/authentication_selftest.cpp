/*
 * The "authentication" self-test (authentication_selftest.h) and its entry
 * (core/suite_entries.h).
 */
#include "app/verification/forwarding/authentication_selftest.h"

#include "app/verification/core/suite_entries.h"
#include "app/verification/forwarding/live_authentication_checks.h"

namespace app::verification {

SheetSelftestGroups authenticationGroups()
{
    return {authenticationChecks, "authenticationChecks", liveAuthenticationChecks,
            "liveAuthenticationChecks", "APP_AUTH_FIXTURE_INFO"};
}

Task<> authenticationSelftest(AppModel &model, bool)
{
    Task<> run = sheetSelftest(model, authenticationGroups());
    co_await run;
}

} // namespace app::verification
