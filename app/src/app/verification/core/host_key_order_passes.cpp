/*
 * The host-key order scenarios' shared phases (host_key_order_passes.h).
 */
#include "app/verification/core/host_key_order_passes.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/host_key_question.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/refused_pin.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

#include "kit/channel/ssh_host_key_request.h"
#include "kit/records/ssh_algorithm_orders.h"

namespace app::verification {

namespace {

constexpr char warningMissing[] = "Native Host-key warning missing";

} // namespace

std::string backendHostKeySettings()
{
    return storedOrderSettings("HostKey", preferredFirst("ed25519", kit::SSHHostKeyOrder.identifiers()));
}

std::string inheritedRequestLine(const kit::SSHHostKeyRequest *request, bool alert)
{
    return "Inherited HostKey request algorithm=" + (request ? request->algorithm : std::string("none")) +
           " alert=" + (alert ? "true" : "false");
}

Task<> continueWeakHostKeyOrder(AppModel &model, kit::ConnectionProfile warned, std::string directory,
                                std::string marker, WaitSleep sleep)
{
    TerminalWindowController &window =
        launchedWindow(model, model.connect(warned, nullptr), "Warning launch failed");
    Task<QPointer<PromptSheet>> shown = weakAlgorithmSheet(window, warningMissing, sleep);
    const QPointer<PromptSheet> warning = co_await shown;
    Task<> pair =
        captureAppearancePair(window.window(), std::move(directory), "host-key-warning",
                              PairCapture{.requireFocus = true, .keyAndSettle = std::nullopt}, sleep);
    co_await pair;
    require(pressedSheetButton(warning, continueOnceButton), warningMissing);
    Task<HostKeyQuestion> asking = awaitHostKeyQuestion(window, sleep);
    const HostKeyQuestion question = co_await asking;
    require(question.asksAbout("rsa"), "Weak host-key warning bypassed ordinary verification");
    pressSheetButton(*question.alert, connectOnceButton);
    Task<> ended = sshSessionWait(window, std::move(marker), true, std::move(sleep));
    co_await ended;
    require(window.workspace().profile == warned && sshTrustUntouched(model),
            "Host-key warning changed preferences/trust");
}

Task<> inheritStoredHostKeyOrder(AppModel &model, kit::ConnectionProfile missing, std::string marker,
                                 WaitSleep sleep)
{
    // Written before the launch: the helper reads its stored settings as it starts.
    writeHelperDefaultSettings(model.storageDirectory(), backendHostKeySettings());
    TerminalWindowController &window =
        launchFixtureSession(model, missing, "Inherited host-key launch failed");
    Task<HostKeyQuestion> asking = awaitHostKeyQuestion(window, sleep);
    const HostKeyQuestion question = co_await asking;
    printLine(inheritedRequestLine(question.request, question.alert != nullptr));
    require(question.asksAbout("ed25519") && question.alert->buttons().size() > connectOnceButton,
            "Backend order not inherited or ordinary trust missing");
    pressSheetButton(*question.alert, connectOnceButton);
    Task<> ended = sshSessionWait(window, std::move(marker), true, std::move(sleep));
    co_await ended;
}

Task<> refusedHostKeyPin(AppModel &model, kit::ConnectionProfile pinned, std::string marker, WaitSleep sleep)
{
    Task<> refused = refusedPinMismatch(model, std::move(pinned), std::move(marker),
                                        {"Pin mismatch launch failed", "Pin mismatch bypassed verification",
                                         "Connect Once or pins changed trust"},
                                        std::move(sleep));
    co_await refused;
}

} // namespace app::verification
