/*
 * The "host-keys" self-test: the host-key checks, then the live host-key checks when
 * APP_HOSTKEY_FIXTURE_INFO is set (even empty), in the frame every sheet self-test shares
 * (core/sheet_selftest.h).
 */
#pragma once

#include "app/verification/core/sheet_selftest.h"

namespace app::verification {

// The two groups as this build has them.
SheetSelftestGroups hostKeyGroups();

} // namespace app::verification
