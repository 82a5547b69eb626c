/*
 * The prefer-known launches after the first (prefer_known_phases.h): Restart relaunches the
 * profile the first window recorded although the draft now turns the policy off and pins the
 * placeholder; an explicit off makes the helper ask about the uncached Ed25519 key (in the
 * Windows mode against a stored 1); a profile without the policy takes the helper's stored 0,
 * which asks, then its stored 1, which must select the cached RSA key without any question.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/launch_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/host_key_question.h"
#include "app/verification/hostkeys/prefer_known_phases.h"
#include "app/verification/hostkeys/prefer_known_variants.h"
#include "app/window/terminal_window_controller.h"

#include <array>

namespace app::verification {

namespace {

void writeStoredPolicy(const PreferKnownRun &run, bool enabled)
{
    writeHelperDefaultSettings(run.model.storageDirectory(), preferKnownDefaults(enabled));
}

Task<> restartFromFirst(PreferKnownRun &run, TerminalWindowController &first)
{
    restartFromRecord(run.model, first,
                      [](kit::ConnectionProfile &draft) {
                          draft = withPolicyAndPins(std::move(draft), false, placeholderPin());
                      },
                      run.profile, {"Policy Restart unavailable", "Restart lost captured policy/pins"});
    // Only the cached RSA key meets the recorded pin, so the marker shows the policy relaunched.
    Task<> completed = preferKnownCompleted(run, first);
    co_await completed;
}

Task<> disabledLaunch(PreferKnownRun &run)
{
    kit::ConnectionProfile disabled = preferKnownVariant(withPolicyAndPins(run.profile, false, std::nullopt),
                                                         run.imported, run.modes.windows, "Disabled");
    // The explicit off must beat a stored on.
    if (run.modes.windows)
        writeStoredPolicy(run, true);
    Task<> ordinary = preferKnownOrdinaryEd(run, std::move(disabled));
    co_await ordinary;
}

// Completed with the marker, and not by answering a host-key question on the way: the
// session wait accepts any sheet once, so its event log tells whether one was asked.
Task<> inheritedEnabledLaunch(PreferKnownRun &run, const kit::ConnectionProfile &inheriting)
{
    TerminalWindowController &window =
        launchFixtureSession(run.model, inheriting, "Prefer-known launch failed");
    Task<> completed = preferKnownCompleted(run, window);
    co_await completed;
    const TerminalSession &session = window.workspace().session();
    require(!session.nativeRequests().hostKeyRequest() && !askedAboutHostKey(session.eventLog()),
            "Inherited enabled lost cache");
}

Task<> inheritedLaunches(PreferKnownRun &run)
{
    prepareHelperSessionsFolder(run.model.storageDirectory());
    const kit::ConnectionProfile inheriting =
        preferKnownVariant(withPolicyAndPins(run.profile, std::nullopt, std::nullopt), run.imported,
                           run.modes.windows, "Missing");
    require(!inheriting.connectionOptions().sshPreferKnownHostKeys, "Omitted policy materialized");
    for (const bool stored : std::array{false, true}) {
        writeStoredPolicy(run, stored);
        Task<> launched =
            stored ? inheritedEnabledLaunch(run, inheriting) : preferKnownOrdinaryEd(run, inheriting);
        co_await launched;
    }
}

} // namespace

Task<> preferKnownLaunches(PreferKnownRun &run, TerminalWindowController &first)
{
    Task<> restarted = restartFromFirst(run, first);
    co_await restarted;
    Task<> disabled = disabledLaunch(run);
    co_await disabled;
    printLine("PASS saved enabled selects cached RSA over Ed25519, distinct captured Restart and disabled "
              "selects uncached Ed25519");
    Task<> inherited = inheritedLaunches(run);
    co_await inherited;
    printLine("PASS both backend policy values inherited");
}

} // namespace app::verification
