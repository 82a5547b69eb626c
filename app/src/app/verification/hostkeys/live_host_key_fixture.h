/*
 * The live host-key fixture: the login fixture (core/login_fixture.h) of the live host-key
 * checks, with their variable and sentences.
 */
#pragma once

#include "app/verification/core/login_fixture.h"

namespace app::verification {

inline constexpr char liveHostKeyFixtureVariable[] = "APP_HOSTKEY_FIXTURE_INFO";

using LiveHostFixture = LoginFixture;

// ProfileError "Live host-key fixture missing" without the variable, "Live SSH fixtures must use
// private temporary storage" for a resolved file outside a private folder of the host-key
// prefix, "Invalid live SSH fixture" for one of 4096 bytes or more or no regular file, "Invalid
// live SSH fixture destination or key" for the port or key; the rest as readLoginFixture.
LiveHostFixture readLiveHostFixture();

} // namespace app::verification
