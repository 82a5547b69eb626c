/*
 * The phases of the full and layout host-key order modes that this build lacks: each ends the
 * run through the failure exit, naming itself. The snapshot table sends neither mode's key here
 * until they land.
 */
#include "app/verification/hostkeys/host_key_order_frame.h"

#include "kit/base/profile_error.h"

namespace app::verification {

namespace {

Task<> notImplemented(std::string phase)
{
    throw kit::ProfileError("not implemented: host-key order " + phase);
    co_return;
}

} // namespace

Task<> hostKeyOrderLifecycle(HostKeyOrderRun &) { return notImplemented("lifecycle"); }

Task<> hostKeyOrderVisuals(HostKeyOrderRun &) { return notImplemented("visual"); }

Task<> hostKeyOrderWarning(HostKeyOrderRun &) { return notImplemented("warning"); }

} // namespace app::verification
