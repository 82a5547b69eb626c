/*
 * A launched profile's Default Settings, Restart and reap (launch_round_trip.h).
 */
#include "app/verification/core/launch_round_trip.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/require.h"
#include "app/window/terminal_window_controller.h"

#include <QPointer>

#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait reapWait{100, 20ms};

// The workspace's current session is read afresh each round, since a restart replaces it.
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

Task<> restartBetweenReaps(AppModel &model, const SessionWorkspace &workspace,
                           const kit::ConnectionOptions &launched, const Check &check, std::string kept)
{
    Task<> failed = waitForReap(workspace);
    co_await failed;
    check(restartKeepsLaunchedOptions(model, workspace, launched), kept);
    Task<> restarted = waitForReap(workspace);
    co_await restarted;
}

void restartFromRecord(AppModel &model, TerminalWindowController &window,
                       const std::function<void(kit::ConnectionProfile &)> &edit,
                       const kit::ConnectionProfile &launched, const RestartRefusals &refusals)
{
    const QPointer<TerminalSession> first = &window.workspace().session();
    model.activate(window);
    model.updateDraft(edit);
    const TerminalWindowController *current = model.terminalController();
    require(current && current->workspace().canReconnect(), refusals.unavailable);
    model.reconnect();
    const SessionWorkspace &workspace = window.workspace();
    require(first.data() != &workspace.session() && workspace.profile == launched, refusals.lost);
}

} // namespace app::verification
