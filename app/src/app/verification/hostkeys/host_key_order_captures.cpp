/*
 * The host-key order phases on and after the configuration page (host_key_order_frame.h): the
 * host-key page of an explicit, an inherited and a non-SSH draft in both appearances, none of
 * which may resize the window; then the base profile unpinned with the warning marker first,
 * whose weak-algorithm sheet is captured and continued once, after which the ordinary host-key
 * sheet for the RSA key must still come and is answered Connect Once, leaving the launched
 * record and the trust store as they were.
 */
#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/hostkeys/host_key_order_frame.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/channel/ssh_host_key_request.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <QPointer>

#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait settle{300, 20ms};
constexpr std::size_t secondButton = 1;
constexpr char warningMissing[] = "Native Host-key warning missing";
constexpr char preferencesChanged[] = "Host-key warning changed preferences/trust";

// Every host-key algorithm below the marker, and no pin, so the helper must both warn and ask.
kit::ConnectionProfile warningProfile(kit::ConnectionProfile base)
{
    kit::ConnectionOptions options = base.connectionOptions();
    options.hostKeyPinsText = std::nullopt;
    options.sshHostKeyOrder = preferredFirst(kit::sshWarningMarker, explicitHostKeyOrder());
    base.setConnectionOptions(std::move(options));
    return base;
}

const TerminalSession &sessionOf(const TerminalWindowController &window)
{
    return window.workspace().session();
}

bool asksHostKey(TerminalWindowController &window)
{
    return sessionOf(window).nativeRequests().hostKeyRequest() && window.verificationPrompts().alert();
}

} // namespace

Task<> hostKeyOrderVisuals(HostKeyOrderRun &run)
{
    Task<> captured =
        captureOrderPageVariants(run.model, run.configuration, run.directory,
                                 {&kit::ConnectionOptions::sshHostKeyOrder, explicitHostKeyOrder(),
                                  "host-key", "Host-key resized Configuration"},
                                 run.sleep);
    co_await captured;
}

Task<> hostKeyOrderWarning(HostKeyOrderRun &run)
{
    const kit::ConnectionProfile warned = warningProfile(run.profile);
    TerminalWindowController &window =
        launchedWindow(run.model, run.model.connect(warned, nullptr), "Warning launch failed");
    Task<QPointer<PromptSheet>> shown = weakAlgorithmSheet(window, warningMissing, run.sleep);
    const QPointer<PromptSheet> warning = co_await shown;
    Task<> pair =
        captureAppearancePair(window.window(), run.directory, "host-key-warning",
                              PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt}, run.sleep);
    co_await pair;
    require(pressedSheetButton(warning, secondButton), warningMissing);
    Task<bool> askedWait = waitBounded(
        settle, [&window] { return asksHostKey(window); }, run.sleep);
    co_await askedWait;
    PromptSheet *asked = window.verificationPrompts().alert();
    const kit::SSHHostKeyRequest *request = sessionOf(window).nativeRequests().hostKeyRequest();
    require(asked && request && request->algorithm.find("rsa") != std::string::npos,
            "Weak host-key warning bypassed ordinary verification");
    pressSheetButton(*asked, secondButton);
    Task<> ended = sshSessionWait(window, std::string(hostKeyOrderMarker), true, run.sleep);
    co_await ended;
    require(window.workspace().profile == warned, preferencesChanged);
    require(sshTrustUntouched(run.model), preferencesChanged);
}

} // namespace app::verification
