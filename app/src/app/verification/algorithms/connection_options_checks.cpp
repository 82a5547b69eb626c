/*
 * The connection-options check group (core/suite_entries.h): a serial profile with IPv4, agent
 * authentication off and no remote PTY through Save, Load and a reload, an archive, Default
 * Settings, a Restart past draft edits and the failing helper's reap. It needs no server: the
 * serial device does not exist, so the helper fails at once.
 *
 * A step that throws ends the group before its clean-up, and the saved Default Settings keep the
 * fixture's options then; a thrown group also ends the default self-test, so no later group
 * starts from them.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/core/suite_entries.h"
#include "app/window/terminal_window_controller.h"

#include "kit/records/connection_profile.h"

namespace app::verification {

namespace {

kit::ConnectionProfile fixtureProfile()
{
    kit::ConnectionProfile profile("Connection options fixture", kit::ConnectionKind::serial,
                                   "/dev/cu.tidewell-options-missing", std::nullopt, "test", "", 9600);
    profile.closeOnExit = kit::CloseOnExit::never;
    kit::ConnectionOptions options = profile.connectionOptions();
    options.addressFamily = kit::AddressFamily::ipv4;
    options.agentAuthentication = kit::AgentAuthentication::disabled;
    options.allocatePTY = false;
    profile.setConnectionOptions(options);
    return profile;
}

} // namespace

Task<> connectionOptionsChecks(AppModel &model, const Check &check)
{
    const kit::ConnectionProfile fixture = fixtureProfile();
    const kit::ConnectionOptions options = fixture.connectionOptions();
    check(survivesSaveLoadReload(model, fixture), "connection options survive Save/Load/reload");
    check(survivesArchive(fixture), "connection options survive portable session archives");
    saveAsDefaultSettings(model, fixture);
    check(newConfigurationsStartWith(options), "new configurations inherit saved default connection options");

    model.connect(fixture);
    const TerminalWindowController *controller = model.terminalController();
    require(controller != nullptr, "Missing options fixture window");
    const SessionWorkspace &workspace = controller->workspace();
    Task<> restarted = restartBetweenReaps(model, workspace, options, check,
                                           "Restart retains original connection options despite draft edits");
    co_await restarted;
    if (workspace.session().hasChildProcess())
        printLine("OPTIONS pending: " + sessionDiagnostics(workspace.session()));
    check(!workspace.session().hasChildProcess(), "failed connection options fixture reaps its helper");

    saveAsDefaultSettings(model, blankDraft());
    model.disconnectAll();
}

} // namespace app::verification
