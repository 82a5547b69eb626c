/*
 * The algorithm-order scenarios' pin-mismatch phase (refused_pin.h).
 */
#include "app/verification/core/refused_pin.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/selftest_support.h"
#include "app/window/terminal_window_controller.h"

#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait refusedEnd{300, 20ms};

} // namespace

Task<> refusedPinMismatch(AppModel &model, kit::ConnectionProfile pinned, std::string marker,
                          RefusedPin sentences, WaitSleep sleep)
{
    TerminalWindowController &window =
        launchedWindow(model, model.connect(pinned, nullptr), sentences.launchFailed);
    Task<bool> stopped = waitBounded(
        refusedEnd, [&window] { return !window.workspace().session().isRunning(); }, std::move(sleep));
    co_await stopped;
    const TerminalSession &session = window.workspace().session();
    require(!session.isRunning() && !containsText(engineText(session), marker) &&
                !session.nativeRequests().hostKeyRequest(),
            sentences.bypassed);
    require(sshTrustUntouched(model), sentences.trustChanged);
}

} // namespace app::verification
