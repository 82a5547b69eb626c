/*
 * The single-DES phases this build lacks: both end the run through the failure exit, so only
 * the plain layout mode passes until they land.
 */
#include "app/verification/hostkeys/single_des_frame.h"

#include "kit/base/profile_error.h"

namespace app::verification {

namespace {

Task<> notImplemented()
{
    throw kit::ProfileError("not implemented: single-DES phases");
    co_return;
}

} // namespace

Task<> singleDESImportCheck(SingleDESRun &) { return notImplemented(); }

Task<> singleDESConnections(SingleDESRun &) { return notImplemented(); }

} // namespace app::verification
