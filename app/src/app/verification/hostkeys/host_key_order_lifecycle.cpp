/*
 * The full host-key order mode's first phase (host_key_order_frame.h): the base profile comes
 * back whole from Save, Load, a fresh model and an archive; saved as the Default Settings it
 * gives a fresh model the explicit order; launched, it negotiates and re-keys by data; and
 * Restart, after the draft's order was changed, relaunches the record taken at launch in a new
 * session that re-keys again.
 */
#include "app/application/app_model.h"
#include "app/verification/core/data_rekey_session.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/hostkeys/host_key_order_frame.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/ssh_algorithm_orders.h"

namespace app::verification {

namespace {

// A fresh model's first draft is the saved Default Settings; only its order is compared, since
// an entry without options has none.
bool freshDefaultsCarryExplicitOrder()
{
    const auto fresh = std::make_unique<AppModel>();
    return fresh->draft().connectionOptions().sshHostKeyOrder == explicitHostKeyOrder();
}

Task<> endedWithDataRekey(const HostKeyOrderRun &run, TerminalWindowController &window,
                          std::string_view missing)
{
    Task<> ended = sshSessionWait(window, std::string(hostKeyOrderMarker), true, run.sleep);
    co_await ended;
    require(exchanged(window), missing);
}

// The draft now asks for the stock order; Restart must not take it.
Task<> restartFromLaunch(const HostKeyOrderRun &run, TerminalWindowController &window)
{
    restartFromRecord(run.model, window,
                      [](kit::ConnectionProfile &draft) {
                          kit::ConnectionOptions options = draft.connectionOptions();
                          options.sshHostKeyOrder = kit::SSHHostKeyOrder.identifiers();
                          draft.setConnectionOptions(std::move(options));
                      },
                      run.profile, {"Host-key Restart unavailable", "Host-key Restart lost captured order"});
    Task<> restarted = endedWithDataRekey(run, window, "Host-key Restart negotiation failed");
    co_await restarted;
}

} // namespace

Task<> hostKeyOrderLifecycle(HostKeyOrderRun &run)
{
    AppModel &model = run.model;
    require(survivesPersistence(model, run.profile), "Host-key persistence failed");
    saveAsDefaultSettings(model, run.profile);
    require(freshDefaultsCarryExplicitOrder(), "Host-key defaults failed");
    TerminalWindowController &window =
        launchedWindow(model, model.connect(run.profile, nullptr), "Host-key launch failed");
    Task<> first = endedWithDataRekey(run, window, "Host-key negotiation/rekey missing");
    co_await first;
    Task<> restarted = restartFromLaunch(run, window);
    co_await restarted;
}

} // namespace app::verification
