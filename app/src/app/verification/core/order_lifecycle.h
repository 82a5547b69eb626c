/*
 * The lifecycle the algorithm-order scenarios prove of their profile before any picture: it comes
 * back whole from Save, Load, a fresh model and an archive; saved as the Default Settings it
 * gives a fresh model its order; launched, it negotiates what the scenario names and re-keys by
 * data; and Restart, after the draft's order was set to the stock one, relaunches the record
 * taken at launch in a new session that does both again. Each sentence starts with the
 * scenario's word.
 */
#pragma once

#include "app/tasks/bounded_wait.h"
#include "app/tasks/task.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/order_page_captures.h"

#include "kit/records/connection_profile.h"

#include <functional>
#include <string>
#include <vector>

namespace app {
class AppModel;
}

namespace app::verification {

struct OrderLifecycle {
    // "<word> persistence failed", "<word> defaults failed", "<word> launch failed", "<word>
    // negotiation/rekey missing", "<word> Restart unavailable", "<word> Restart lost captured
    // order" and "<word> Restart negotiation failed".
    std::string word;
    OrderField field;
    // What the draft's order becomes before Restart: the family's stock order.
    std::vector<std::string> stockOrder;
    // The remote command's last line, which each session must print before it ends.
    std::string marker;
    // The groups each session must log beside the data re-key line.
    std::vector<LoggedTogether> negotiated = {};
    // Run once the first launch left its window current, before its session is waited for.
    std::function<void(AppModel &)> launched = {};
};

// Leaves the launched window open, its restarted session ended.
Task<> orderLifecycle(AppModel &model, kit::ConnectionProfile profile, OrderLifecycle lifecycle,
                      WaitSleep sleep = {});

} // namespace app::verification
