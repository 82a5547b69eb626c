/*
 * The pin-mismatch phase the algorithm-order scenarios share: a profile pinned to a key the
 * server does not hold is launched, and the helper must refuse it on its own: the session ends
 * with no host-key question, before its remote command printed the marker, and no trust file
 * is written.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"

#include "kit/records/connection_profile.h"

#include <string>

namespace app {
class AppModel;
}

namespace app::verification {

struct RefusedPin {
    std::string launchFailed;
    // Still running after 300 polls of 20 ms, the marker printed, or a host-key request pending.
    std::string bypassed;
    // A trust file exists.
    std::string trustChanged;
};

Task<> refusedPinMismatch(AppModel &model, kit::ConnectionProfile pinned, std::string marker,
                          RefusedPin sentences, WaitSleep sleep = {});

} // namespace app::verification
