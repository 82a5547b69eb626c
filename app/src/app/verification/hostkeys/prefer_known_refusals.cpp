/*
 * The prefer-known phases that must hold a connection back (prefer_known_phases.h): with the
 * cached RSA key below the warning marker the helper warns about it before verification, and
 * neither Cancel (no marker) nor Continue Once (the marker after a data re-key) changes the
 * recorded profile, asks about a host key or touches the trust file; then a pin wins over the
 * policy both ways, each connection refused by the helper itself with no question asked.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/host_key_question.h"
#include "app/verification/hostkeys/prefer_known_phases.h"
#include "app/verification/hostkeys/prefer_known_variants.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include <array>

namespace app::verification {

namespace {

constexpr std::size_t cancelButton = 0;
constexpr std::size_t continueOnceButton = 1;
constexpr char warningMissing[] = "Weak cached warning missing";
constexpr char retentionFailed[] = "Warning changed policy or trust verification";
constexpr char pinBypassed[] = "Policy bypassed required pin";

bool askedNoHostKey(const TerminalSession &session)
{
    return !session.nativeRequests().hostKeyRequest() && !askedAboutHostKey(session.eventLog());
}

Task<> answerWarning(PreferKnownRun &run, TerminalWindowController &window, bool proceed)
{
    Task<bool> shown = waitBounded(
        warningSheetWait, [&window] { return window.verificationPrompts().alert() != nullptr; }, run.sleep);
    co_await shown;
    require(weakCachedKeySheetShown(window), warningMissing);
    if (proceed) {
        Task<> pair = captureAppearancePair(window.window(), run.directory, "known-warning", {}, run.sleep);
        co_await pair;
    }
    PromptSheet *sheet = window.verificationPrompts().alert();
    require(sheet != nullptr, warningMissing);
    pressSheetButton(*sheet, proceed ? continueOnceButton : cancelButton);
    if (proceed) {
        Task<> completed = preferKnownCompleted(run, window);
        co_await completed;
        co_return;
    }
    Task<> ended = awaitSessionEnd(run, window);
    co_await ended;
    require(endedWithoutMarker(window), "Weak cached Cancel continued");
}

Task<> warningPass(PreferKnownRun &run, const kit::ConnectionProfile &warned, bool proceed)
{
    TerminalWindowController &window = launchFixtureSession(run.model, warned, "Prefer-known launch failed");
    Task<> answered = answerWarning(run, window, proceed);
    co_await answered;
    // The session wait accepts any host-key sheet once, so the log is read as well.
    require(window.workspace().profile == warned && askedNoHostKey(window.workspace().session()),
            retentionFailed);
    requireSeededTrust(run);
}

Task<> pinPass(PreferKnownRun &run, const kit::ConnectionProfile &pinned)
{
    TerminalWindowController &window = launchFixtureSession(run.model, pinned, "Prefer-known launch failed");
    Task<> ended = awaitSessionEnd(run, window);
    co_await ended;
    require(endedWithoutMarker(window) && askedNoHostKey(window.workspace().session()), pinBypassed);
    requireSeededTrust(run);
}

} // namespace

Task<> preferKnownWarning(PreferKnownRun &run)
{
    const kit::ConnectionProfile warned =
        preferKnownVariant(weakCachedProfile(run.profile), run.imported, run.modes.windows, "Warning");
    for (const bool proceed : std::array{false, true}) {
        Task<> pass = warningPass(run, warned, proceed);
        co_await pass;
    }
    printLine("PASS native weak-cached-key Cancel/Continue Once retain policy and trust");
}

Task<> preferKnownPins(PreferKnownRun &run)
{
    const std::optional<std::string> recorded = run.profile.connectionOptions().hostKeyPinsText;
    const std::array passes{
        preferKnownVariant(withPolicyAndPins(run.profile, true, placeholderPin()), run.imported,
                           run.modes.windows, "WrongPin"),
        preferKnownVariant(withPolicyAndPins(run.profile, false, recorded), run.imported, run.modes.windows,
                           "DisabledPin"),
    };
    for (const kit::ConnectionProfile &pinned : passes) {
        Task<> pass = pinPass(run, pinned);
        co_await pass;
    }
    printLine("PASS cached mismatch rejects; disabling preference cannot satisfy RSA pin with Ed25519");
}

} // namespace app::verification
