/*
 * The single-DES scenario's warning and pin checks (single_des_frame.h): single DES below the
 * warning marker raises the weak-algorithm sheet, whose Cancel ends the session before its output
 * and whose Continue Once lets it finish, neither changing the window's record or the trust; a
 * pin that matches no key refuses the server without asking; and with no pin the ordinary
 * unknown-key question still comes, Connect Once storing nothing.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/window_session_end.h"
#include "app/verification/hostkeys/host_key_pin_fixture.h"
#include "app/verification/core/host_key_question.h"
#include "app/verification/hostkeys/single_des_frame.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <array>
#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait sessionEnd{300, 20ms};
constexpr char warningMissing[] = "DES warning missing";
constexpr char bypassedPin[] = "DES bypassed required pin";
constexpr char passLine[] = "PASS native DES warning Cancel/Continue Once, mandatory pin rejection and "
                            "ordinary Connect Once preserve preferences/trust";

bool showsMarker(const TerminalSession &session) { return containsText(engineText(session), desMarker); }

// One pass: the sheet as the warning asks for it, captured before Continue Once, each warning
// answered once with `button`; then the session's end as that answer should leave it.
Task<> warningPass(SingleDESRun &run, const kit::ConnectionProfile &warned, std::size_t button)
{
    TerminalWindowController &window = launchFixtureSession(run.model, warned, desLaunchFailed);
    Task<QPointer<PromptSheet>> shown =
        waitForVerificationSheet(&window, warningMissing, run.sleep, warningSheetWait);
    co_await shown;
    require(weakAlgorithmSheetShown(window), warningMissing);
    if (button == continueOnceButton) {
        Task<> pictures = captureAppearancePair(window.window(), run.directory, "des-warning", {}, run.sleep);
        co_await pictures;
    }
    constexpr char altered[] = "DES warning altered captured preferences";
    Task<> answered =
        answerEachWarningOnce(window, button, {"Unexpected DES warning kind", altered}, run.sleep);
    co_await answered;
    require(window.workspace().profile == warned, altered);
    if (button == continueOnceButton) {
        Task<> completed = singleDESCompleted(run, window, singleDESLabel);
        co_await completed;
    } else {
        const TerminalSession &session = window.workspace().session();
        require(!session.isRunning() && !showsMarker(session), "DES warning Cancel continued");
    }
    requireTrustUntouched(run.model);
}

Task<> refusedPin(SingleDESRun &run)
{
    const kit::ConnectionProfile wrongPin = singleDESVariant(
        run, "WrongPin", [](kit::ConnectionOptions &options) { options.hostKeyPinsText = decoyPin(); });
    TerminalWindowController &window = launchFixtureSession(run.model, wrongPin, desLaunchFailed);
    Task<> ended = waitForWindowSessionEnd(window, sessionEnd);
    co_await ended;
    const TerminalSession &session = window.workspace().session();
    require(!session.isRunning() && !showsMarker(session) && !hostKeyQuestion(window).request, bypassedPin);
}

Task<> ordinaryUnknownKey(SingleDESRun &run)
{
    const kit::ConnectionProfile unpinned = singleDESVariant(
        run, "Unknown", [](kit::ConnectionOptions &options) { options.hostKeyPinsText = std::nullopt; });
    TerminalWindowController &window = launchFixtureSession(run.model, unpinned, desLaunchFailed);
    Task<HostKeyQuestion> asking = awaitHostKeyQuestion(window, run.sleep);
    const HostKeyQuestion question = co_await asking;
    require(question.alert && question.request, "DES bypassed ordinary unknown-key verification");
    pressSheetButton(*question.alert, connectOnceButton);
    Task<> completed = singleDESCompleted(run, window, singleDESLabel);
    co_await completed;
}

} // namespace

Task<> singleDESWarnings(SingleDESRun &run)
{
    const kit::ConnectionProfile warned = singleDESVariant(
        run, "Warning", [](kit::ConnectionOptions &options) { options.sshCipherOrder = warnFirstOrder(); });
    for (const std::size_t button : std::array{cancelWarningButton, continueOnceButton}) {
        Task<> pass = warningPass(run, warned, button);
        co_await pass;
    }
    Task<> pin = refusedPin(run);
    co_await pin;
    Task<> unknown = ordinaryUnknownKey(run);
    co_await unknown;
    printLine(passLine);
}

} // namespace app::verification
