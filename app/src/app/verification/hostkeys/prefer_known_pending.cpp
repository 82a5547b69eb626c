/*
 * The prefer-known phases this build lacks: both end the run through the failure exit, so only
 * the plain layout mode passes until they land.
 */
#include "app/verification/hostkeys/prefer_known_frame.h"

#include "kit/base/profile_error.h"

namespace app::verification {

namespace {

Task<> notImplemented()
{
    throw kit::ProfileError("not implemented: prefer-known phases");
    co_return;
}

} // namespace

Task<> preferKnownImportCheck(PreferKnownRun &) { return notImplemented(); }

Task<> preferKnownConnections(PreferKnownRun &) { return notImplemented(); }

} // namespace app::verification
