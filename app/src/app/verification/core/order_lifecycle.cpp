/*
 * The algorithm-order scenarios' lifecycle (order_lifecycle.h).
 */
#include "app/verification/core/order_lifecycle.h"

#include "app/application/app_model.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/terminal_window_controller.h"

#include <memory>

namespace app::verification {

namespace {

// A fresh model's first draft is the saved Default Settings; only the order is compared, since
// an entry may hold no other options.
bool freshDefaultsCarry(const OrderLifecycle &lifecycle, const kit::ConnectionProfile &profile)
{
    const auto fresh = std::make_unique<AppModel>();
    const auto order = profile.connectionOptions().*lifecycle.field;
    return order && fresh->draft().connectionOptions().*lifecycle.field == order;
}

void persist(AppModel &model, const kit::ConnectionProfile &profile, const OrderLifecycle &lifecycle)
{
    require(survivesPersistence(model, profile), lifecycle.word + " persistence failed");
    saveAsDefaultSettings(model, model.draft());
    require(freshDefaultsCarry(lifecycle, profile), lifecycle.word + " defaults failed");
}

// `missing` is held by value: the callers pass a temporary, which a coroutine would outlive.
Task<> endedAndExchanged(TerminalWindowController &window, const OrderLifecycle &lifecycle,
                         std::string missing, WaitSleep sleep)
{
    Task<> ended = sshSessionWait(window, lifecycle.marker, true, std::move(sleep));
    co_await ended;
    require(exchanged(window, lifecycle.negotiated), missing);
}

} // namespace

Task<> orderLifecycle(AppModel &model, kit::ConnectionProfile profile, OrderLifecycle lifecycle,
                      WaitSleep sleep)
{
    const std::string &word = lifecycle.word;
    persist(model, profile, lifecycle);
    TerminalWindowController &window =
        launchedWindow(model, model.connect(profile, nullptr), word + " launch failed");
    if (lifecycle.launched)
        lifecycle.launched(model);
    Task<> first = endedAndExchanged(window, lifecycle, word + " negotiation/rekey missing", sleep);
    co_await first;
    restartFromRecord(model, window,
                      [&lifecycle](kit::ConnectionProfile &draft) {
                          draft = withOrder(std::move(draft), lifecycle.field, lifecycle.stockOrder);
                      },
                      profile, {word + " Restart unavailable", word + " Restart lost captured order"});
    Task<> restarted = endedAndExchanged(window, lifecycle, word + " Restart negotiation failed", sleep);
    co_await restarted;
}

} // namespace app::verification
