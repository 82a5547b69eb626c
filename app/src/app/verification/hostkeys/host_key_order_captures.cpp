/*
 * The host-key order phases on and after the configuration page (host_key_order_frame.h): the
 * host-key page of an explicit, an inherited and a non-SSH draft in both appearances, none of
 * which may resize the window; then the base profile unpinned with the warning marker first,
 * whose weak-algorithm sheet is captured and continued once, after which the ordinary host-key
 * sheet for the RSA key must still come and is answered Connect Once, leaving the launched
 * record and the trust store as they were.
 */
#include "app/verification/core/host_key_order_passes.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/hostkeys/host_key_order_frame.h"

#include "kit/records/ssh_algorithm_orders.h"

namespace app::verification {

namespace {

// Every host-key algorithm below the marker, and no pin, so the helper must both warn and ask.
kit::ConnectionProfile warningProfile(kit::ConnectionProfile base)
{
    kit::ConnectionOptions options = base.connectionOptions();
    options.hostKeyPinsText = std::nullopt;
    options.sshHostKeyOrder = preferredFirst(kit::sshWarningMarker, explicitHostKeyOrder());
    base.setConnectionOptions(std::move(options));
    return base;
}

} // namespace

Task<> hostKeyOrderVisuals(HostKeyOrderRun &run)
{
    Task<> captured =
        captureOrderPageVariants(run.model, run.configuration, run.directory,
                                 {&kit::ConnectionOptions::sshHostKeyOrder, explicitHostKeyOrder(),
                                  "host-key", "Host-key resized Configuration"},
                                 run.sleep);
    co_await captured;
}

Task<> hostKeyOrderWarning(HostKeyOrderRun &run)
{
    Task<> continued = continueWeakHostKeyOrder(run.model, warningProfile(run.profile), run.directory,
                                                hostKeyOrderMarker, run.sleep);
    co_await continued;
}

} // namespace app::verification
