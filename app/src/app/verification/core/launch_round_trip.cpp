/*
 * A launched profile's Default Settings, Restart and reap (launch_round_trip.h).
 */
#include "app/verification/core/launch_round_trip.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/tasks/bounded_wait.h"

#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait reapWait{100, 20ms};

} // namespace

void saveAsDefaultSettings(AppModel &model, kit::ConnectionProfile profile)
{
    model.setDraft(std::move(profile));
    model.setSavedName(AppModel::defaultSettingsName);
    model.saveDraft();
}

bool newConfigurationsStartWith(const kit::ConnectionOptions &options)
{
    const AppModel fresh;
    return fresh.draft().connectionOptions() == options;
}

Task<> waitForReap(const SessionWorkspace &workspace)
{
    Task<bool> reaped =
        waitBounded(reapWait, [&workspace] { return !workspace.session().hasChildProcess(); });
    co_await reaped;
}

bool restartKeepsLaunchedOptions(AppModel &model, const SessionWorkspace &workspace,
                                 const kit::ConnectionOptions &launched)
{
    model.updateDraft(
        [](kit::ConnectionProfile &draft) { draft.setConnectionOptions(kit::ConnectionOptions()); });
    model.reconnect();
    return workspace.profile && workspace.profile->connectionOptions() == launched;
}

} // namespace app::verification
