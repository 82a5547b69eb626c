/*
 * The cipher-order scenario's warning phases (cipher_order_frame.h): the warned order raises the
 * weak-cipher sheet, captured in both appearances and answered Continue Once for each warning, so
 * the session finishes with neither its order nor any trust changed; a profile with no order
 * takes the helper's stored one, AES both ways; and Cancel on the same sheet ends the session
 * before its output.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/algorithms/cipher_order_frame.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait cancelledEnd{300, 20ms};
constexpr std::size_t cancel = 0;

// The sheet the warned order raises; `missing` when none shows.
Task<> warningSheet(CipherOrderRun &run, TerminalWindowController &window, std::string missing)
{
    Task<QPointer<PromptSheet>> shown =
        waitForVerificationSheet(&window, std::move(missing), run.sleep, warningSheetWait);
    co_await shown;
}

Task<> continueOnce(CipherOrderRun &run)
{
    const kit::ConnectionProfile warned = withCipherOrder(run.profile, warnedCipherOrder());
    TerminalWindowController &window = launchCipherProfile(run, warned, "Warning launch failed");
    Task<> sheet = warningSheet(run, window, "Native Cipher warning missing");
    co_await sheet;
    require(weakAlgorithmSheetShown(window), "Native Cipher warning missing");
    Task<> pictures =
        captureAppearancePair(window.window(), run.directory, "cipher-warning",
                              PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt}, run.sleep);
    co_await pictures;
    Task<> answered = continueEachWarningOnce(
        window, {"Unexpected cipher warning kind", "No cipher warning answered"}, run.sleep);
    co_await answered;
    Task<> ended = cipherSessionFinished(run, window);
    co_await ended;
    require(window.workspace().profile == warned && sshTrustUntouched(run.model),
            "Cipher warning changed preferences/trust");
}

// Written before the launch: the helper reads its stored settings as it starts.
Task<> inheritStoredOrder(CipherOrderRun &run)
{
    writeHelperDefaultSettings(run.model.storageDirectory(), backendCipherSettings());
    TerminalWindowController &window = launchCipherProfile(run, withCipherOrder(run.profile, std::nullopt),
                                                           "Inherited cipher launch failed");
    Task<> ended = cipherSessionFinished(run, window);
    co_await ended;
    require(loggedEach(window.workspace().session().eventLog(), negotiatedBothWays("AES")),
            "Cipher backend inheritance lost");
}

Task<> cancelWarning(CipherOrderRun &run)
{
    TerminalWindowController &window = launchCipherProfile(
        run, withCipherOrder(run.profile, warnedCipherOrder()), "Cipher Cancel launch failed");
    Task<> sheet = warningSheet(run, window, "Cipher Cancel warning missing");
    co_await sheet;
    require(weakAlgorithmPending(window), "Cipher Cancel warning missing");
    pressSheetButton(*window.verificationPrompts().alert(), cancel);
    Task<bool> stopped = waitBounded(
        cancelledEnd, [&window] { return !window.workspace().session().isRunning(); }, run.sleep);
    co_await stopped;
    const TerminalSession &session = window.workspace().session();
    require(!session.isRunning() && !containsText(engineText(session), cipherOrderMarker) &&
                sshTrustUntouched(run.model),
            "Cipher Cancel continued or trust changed");
}

} // namespace

Task<> cipherOrderWarnings(CipherOrderRun &run)
{
    Task<> continued = continueOnce(run);
    co_await continued;
    Task<> inherited = inheritStoredOrder(run);
    co_await inherited;
    Task<> cancelled = cancelWarning(run);
    co_await cancelled;
}

} // namespace app::verification
