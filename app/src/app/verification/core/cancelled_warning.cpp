/*
 * The algorithm-order scenarios' Cancel phase (cancelled_warning.h).
 */
#include "app/verification/core/cancelled_warning.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/script_fixture.h"
#include "app/verification/core/selftest_support.h"
#include "app/verification/core/sheet_buttons.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_window_controller.h"

#include <chrono>

namespace app::verification {

namespace {

using namespace std::chrono_literals;

constexpr BoundedWait cancelledEnd{300, 20ms};

} // namespace

Task<TerminalWindowController *> warnedLaunch(AppModel &model, kit::ConnectionProfile warned,
                                              WarnedLaunch judged, WaitSleep sleep)
{
    TerminalWindowController &window =
        launchedWindow(model, model.connect(warned, nullptr), judged.launchFailed);
    Task<QPointer<PromptSheet>> sheet =
        waitForVerificationSheet(&window, judged.missing, std::move(sleep), warningSheetWait);
    co_await sheet;
    require(!judged.pending || judged.pending(window), judged.missing);
    co_return &window;
}

Task<TerminalWindowController *> cancelWarnedLaunch(AppModel &model, kit::ConnectionProfile warned,
                                                    std::string marker, CancelledWarning sentences,
                                                    WaitSleep sleep)
{
    Task<TerminalWindowController *> launched =
        warnedLaunch(model, std::move(warned), std::move(sentences.launch), sleep);
    TerminalWindowController &window = *co_await launched;
    pressSheetButton(*window.verificationPrompts().alert(), cancelWarningButton);
    // The window's session is read afresh at every test.
    Task<bool> stopped = waitBounded(
        cancelledEnd, [&window] { return !window.workspace().session().isRunning(); }, std::move(sleep));
    co_await stopped;
    const TerminalSession &session = window.workspace().session();
    require(!session.isRunning() && !containsText(engineText(session), marker) &&
                (!sentences.trustWatched || sshTrustUntouched(model)),
            sentences.continued);
    co_return &window;
}

} // namespace app::verification
