/*
 * The inherited-order and pin-mismatch phases (host_key_order_remaining.h).
 */
#include "app/verification/hostkeys/host_key_order_remaining.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/helper_default_settings.h"
#include "app/verification/core/preferred_order.h"
#include "app/verification/core/require.h"
#include "app/verification/core/run_output.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/verification/hostkeys/host_key_order_frame.h"
#include "app/verification/hostkeys/host_key_pin_checks.h"
#include "app/verification/hostkeys/host_key_question.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_window_controller.h"

#include "kit/channel/ssh_host_key_request.h"
#include "kit/records/ssh_algorithm_orders.h"

#include <filesystem>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait settle{300, 20ms};
constexpr char notInherited[] = "Backend order not inherited or ordinary trust missing";
constexpr char bypassed[] = "Pin mismatch bypassed verification";

TerminalSession &sessionOf(const TerminalWindowController &window) { return window.workspace().session(); }

} // namespace

std::string backendHostKeySettings()
{
    return storedOrderSettings("HostKey", preferredFirst("ed25519", kit::SSHHostKeyOrder.identifiers()));
}

kit::ConnectionProfile inheritedHostKeyProfile(kit::ConnectionProfile base)
{
    kit::ConnectionOptions options = base.connectionOptions();
    options.sshHostKeyOrder = std::nullopt;
    options.hostKeyPinsText = std::nullopt;
    base.setConnectionOptions(std::move(options));
    return base;
}

std::string inheritedRequestLine(const kit::SSHHostKeyRequest *request, bool alert)
{
    return "Inherited HostKey request algorithm=" + (request ? request->algorithm : std::string("none")) +
           " alert=" + (alert ? "true" : "false");
}

Task<> hostKeyOrderInherited(HostKeyOrderRun &run)
{
    // Written before the launch: the helper reads its stored settings as it starts.
    writeHelperDefaultSettings(run.model.storageDirectory(), backendHostKeySettings());
    TerminalWindowController &window = launchFixtureSession(run.model, inheritedHostKeyProfile(run.profile),
                                                            "Inherited host-key launch failed");
    Task<HostKeyQuestion> asking = awaitHostKeyQuestion(window, run.sleep);
    const HostKeyQuestion question = co_await asking;
    printLine(inheritedRequestLine(question.request, question.alert != nullptr));
    require(question.asksAbout("ed25519") && question.alert->buttons().size() > connectOnceButton,
            notInherited);
    pressSheetButton(*question.alert, connectOnceButton);
    Task<> ended = sshSessionWait(window, std::string(hostKeyOrderMarker), true, run.sleep);
    co_await ended;
}

Task<> hostKeyOrderPinMismatch(HostKeyOrderRun &run)
{
    TerminalWindowController &window =
        launchFixtureSession(run.model, withPins(run.profile, decoyPin()), "Pin mismatch launch failed");
    Task<bool> stopped = waitBounded(
        settle, [&window] { return !sessionOf(window).isRunning(); }, run.sleep);
    co_await stopped;
    const TerminalSession &session = sessionOf(window);
    require(!session.isRunning(), bypassed);
    require(engineText(session).find(hostKeyOrderMarker) == std::string::npos, bypassed);
    require(!hostKeyQuestion(window).request, bypassed);
    require(!std::filesystem::exists(run.model.storageDirectory() / "sshhostkeys"),
            "Connect Once or pins changed trust");
}

} // namespace app::verification
