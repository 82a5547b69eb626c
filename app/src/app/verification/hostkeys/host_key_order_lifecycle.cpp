/*
 * The full host-key order mode's first phase (host_key_order_frame.h): the base profile comes
 * back whole from Save, Load, a fresh model and an archive; saved as the Default Settings it
 * gives a fresh model the explicit order; launched, it negotiates and re-keys by data; and
 * Restart, after the draft's order was changed, relaunches the record taken at launch in a new
 * session that re-keys again.
 */
#include "app/verification/core/order_lifecycle.h"
#include "app/verification/hostkeys/host_key_order_frame.h"

#include "kit/records/ssh_algorithm_orders.h"

namespace app::verification {

Task<> hostKeyOrderLifecycle(HostKeyOrderRun &run)
{
    Task<> checked = orderLifecycle(run.model, run.profile,
                                    {"Host-key", &kit::ConnectionOptions::sshHostKeyOrder,
                                     kit::SSHHostKeyOrder.identifiers(), hostKeyOrderMarker},
                                    run.sleep);
    co_await checked;
}

} // namespace app::verification
