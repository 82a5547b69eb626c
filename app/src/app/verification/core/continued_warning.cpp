/*
 * The algorithm-order scenarios' warning phase (continued_warning.h).
 */
#include "app/verification/core/continued_warning.h"

#include "app/application/app_model.h"
#include "app/session/session_workspace.h"
#include "app/verification/core/algorithm_warning_answers.h"
#include "app/verification/core/launched_window.h"
#include "app/verification/core/profile_round_trip.h"
#include "app/verification/core/require.h"
#include "app/verification/core/snapshot_passes.h"
#include "app/verification/core/ssh_session_wait.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_controller.h"

namespace app::verification {

Task<> continueWarnedOrderOnce(AppModel &model, kit::ConnectionProfile warned, std::string directory,
                               ContinuedWarning sentences, WaitSleep sleep)
{
    TerminalWindowController &window =
        launchedWindow(model, model.connect(warned, nullptr), "Warning launch failed");
    Task<QPointer<PromptSheet>> shown = weakAlgorithmSheet(window, sentences.missing, sleep);
    co_await shown;
    Task<> pictures = captureAppearancePair(
        window.window(), std::move(directory), sentences.stem,
        PairCapture{.requireFocus = sentences.requireFocus, .keyAndSettle = std::nullopt}, sleep);
    co_await pictures;
    Task<> answered =
        continueEachWarningOnce(window, {sentences.unexpectedKind, sentences.noneAnswered}, sleep);
    co_await answered;
    Task<> ended = sshSessionWait(window, sentences.marker, true, sleep);
    co_await ended;
    require(window.workspace().profile == warned && sshTrustUntouched(model), sentences.changed);
}

} // namespace app::verification
