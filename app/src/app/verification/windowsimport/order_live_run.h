/*
 * OrderLiveRun: what the live phases of a Windows algorithm-order scenario read once its first
 * phase imported the export: the model, the snapshot folder, that phase's state with the imported
 * profiles, and the pause of every wait.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/verification/windowsimport/order_kit.h"

#include "kit/records/connection_profile.h"

#include <string>
#include <string_view>

namespace app {
class AppModel;
}

namespace app::verification {

template <typename Phase>
struct OrderLiveRun {
    AppModel &model;
    std::string directory;
    Phase phase;
    WaitSleep sleep;

    // The imported profile named exactly `name`, or none.
    const kit::ConnectionProfile *imported(std::string_view name) const
    {
        return order_kit::profileNamed(phase.imported, name);
    }
};

} // namespace app::verification
