/*
 * The inherited-order and pin-mismatch phases (host_key_order_remaining.h).
 */
#include "app/verification/hostkeys/host_key_order_remaining.h"

#include "app/verification/core/host_key_order_passes.h"
#include "app/verification/hostkeys/host_key_order_frame.h"
#include "app/verification/hostkeys/host_key_pin_checks.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"

namespace app::verification {

kit::ConnectionProfile inheritedHostKeyProfile(kit::ConnectionProfile base)
{
    kit::ConnectionOptions options = base.connectionOptions();
    options.sshHostKeyOrder = std::nullopt;
    options.hostKeyPinsText = std::nullopt;
    base.setConnectionOptions(std::move(options));
    return base;
}

Task<> hostKeyOrderInherited(HostKeyOrderRun &run)
{
    Task<> inherited = inheritStoredHostKeyOrder(run.model, inheritedHostKeyProfile(run.profile),
                                                 hostKeyOrderMarker, run.sleep);
    co_await inherited;
}

Task<> hostKeyOrderPinMismatch(HostKeyOrderRun &run)
{
    Task<> refused =
        refusedHostKeyPin(run.model, withPins(run.profile, decoyPin()), hostKeyOrderMarker, run.sleep);
    co_await refused;
}

} // namespace app::verification
