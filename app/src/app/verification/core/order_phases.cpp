/*
 * The order scenarios' phases in their order (order_phases.h).
 */
#include "app/verification/core/order_phases.h"

#include "app/application/app_model.h"

namespace app::verification {

Task<> runOrderPhases(AppModel &model, bool full, bool layout, OrderPhases phases)
{
    if (full) {
        Task<> lifecycle = phases.lifecycle();
        co_await lifecycle;
    }
    Task<> pictures = phases.pictures();
    co_await pictures;
    if (full && phases.warning) {
        Task<> warning = phases.warning();
        co_await warning;
    }
    if (!layout)
        for (const OrderPhase &phase : phases.remaining) {
            Task<> remaining = phase();
            co_await remaining;
        }
    model.disconnectAll();
}

} // namespace app::verification
