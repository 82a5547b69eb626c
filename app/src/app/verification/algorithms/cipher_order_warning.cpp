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
#include "app/verification/core/continued_warning.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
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

Task<> continueOnce(CipherOrderRun &run)
{
    Task<> continued =
        continueWarnedOrderOnce(run.model, withCipherOrder(run.profile, warnedCipherOrder()), run.directory,
                                {"cipher-warning", cipherOrderMarker, "Native Cipher warning missing",
                                 "Unexpected cipher warning kind", "No cipher warning answered",
                                 "Cipher warning changed preferences/trust"},
                                run.sleep);
    co_await continued;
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
    Task<QPointer<PromptSheet>> sheet =
        waitForVerificationSheet(&window, "Cipher Cancel warning missing", run.sleep, warningSheetWait);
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
