/*
 * The "authentication" self-test: the authentication sheet checks, then the live authentication
 * checks when APP_AUTH_FIXTURE_INFO is set (even empty), in the frame every sheet self-test
 * shares (core/sheet_selftest.h).
 */
#pragma once

#include "app/verification/core/sheet_selftest.h"

namespace app::verification {

// The two groups as this build has them.
SheetSelftestGroups authenticationGroups();

} // namespace app::verification
