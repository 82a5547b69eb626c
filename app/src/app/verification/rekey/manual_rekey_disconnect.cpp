/*
 * The "manual-rekey-disconnect" suite: a fake helper offers repeat key exchange and never
 * answers, one request is left pending, and Disconnect must clear the control and reap the
 * helper with its end fully processed.
 */
#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/tasks/bounded_wait.h"
#include "app/verification/core/require.h"
#include "app/verification/core/scenario_end.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/suite_entries.h"
#include "app/verification/rekey/simulated_rekey_helper.h"

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait capabilityRounds{150, 20ms};
constexpr char notReady[] = "Pending Disconnect fixture not ready";
constexpr char retained[] = "Disconnect retained a pending/manual control or child";

Task<> disconnectWhilePending(AppModel &model)
{
    ScriptFixtureLaunch launch;
    launch.script = pendingRekeyScript();
    launch.title = "Pending rekey Disconnect";
    launch.flags.nativeRekey = true;
    launch.missingWindow = notReady;
    Task<ScriptFixture> launched = launchScriptFixture(model, std::move(launch));
    const QPointer<TerminalSession> session = (co_await launched).session;
    Task<bool> offered = waitBounded(
        capabilityRounds, [session] { return session && session->nativeRequests().canRepeatKeyExchange(); });
    co_await offered;
    require(session && session->nativeRequests().repeatKeyExchange() &&
                session->nativeRequests().rekeyPending(),
            notReady);

    session->stop();
    Task<> ended = mousePresetWait(*session);
    co_await ended;
    require(session, retained);
    NativeHelperRequests &requests = session->nativeRequests();
    require(!requests.rekeyPending() && !requests.canRepeatKeyExchange() && !requests.repeatKeyExchange() &&
                session->processID() < 1 && !session->exitStatus().has_value(),
            retained);
}

} // namespace

Task<> manualRekeyDisconnect(AppModel &model, const std::string &directory, bool)
{
    Task<> scenario = disconnectWhilePending(model);
    co_await concludeSnapshotScenario(model, std::move(scenario),
                                      "PASS remaining-only Disconnect during a pending request clears "
                                      "control and reaps helper; SNAPSHOT done " +
                                          directory);
}

} // namespace app::verification
